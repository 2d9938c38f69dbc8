' Math functions and information about values.
Print Abs(-3) & " " & Sgn(-2) & " " & Sqr(16) & " " & Exp(0) & " " & Log(1) & " " & Atn(0)
' expect: 3 -1 4 1 0 0
Print Round(Sin(0), 5) & " " & Cos(0) & " " & Tan(0)
' expect: 0 1 0
Print IsNumeric("1.5") & " " & IsNumeric("abc") & " " & IsEmpty(Empty) & " " & IsArray(Array())
' expect: True False True True
Print VarType(1) & " " & VarType("s") & " " & VarType(Array()) & " " & TypeName(Nothing)
' expect: 2 8 8204 Nothing
Print FormatNumber(1234.5678, 2) & " " & FormatNumber(0.5, 0) & " " & FormatPercent(0.125)
' expect: 1,234.57 1 12.50%
Print FormatNumber(-1234.5, 1, -1, 0, 0) & " " & FormatCurrency(1234.5)
' expect: -1234.5 $1,234.50
Print ScriptEngine & " " & MsgBox("never shown") & " [" & InputBox("prompt", "title", "default") & "]"
' expect: VBScript 1 [default]
Randomize 1
Dim r
r = Rnd
Print (r >= 0 And r < 1)
' expect: True
