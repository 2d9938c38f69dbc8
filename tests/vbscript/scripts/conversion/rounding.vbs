' Banker's rounding wherever VBScript rounds: CInt, CLng, Round, array indexes.
Print CInt(2.5) & " " & CInt(3.5) & " " & CInt(-2.5) & " " & CLng(1.5)
' expect: 2 4 -2 2
Print Round(2.5) & " " & Round(0.125, 2) & " " & Round(1.2346, 3) & " " & Round(-1.5)
' expect: 2 0.12 1.235 -2
Print Int(-1.5) & " " & Fix(-1.5) & " " & Int(1.9) & " " & Fix(1.9)
' expect: -2 -1 1 1
Print CInt("12") + 1 & " " & CDbl("1.5") & " " & CLng("&HFF") & " " & CBool("True")
' expect: 13 1.5 255 True
Print TypeName(CByte(1)) & TypeName(CInt(1)) & TypeName(CLng(1)) & TypeName(CSng(1)) & TypeName(CDbl(1)) & TypeName(CCur(1)) & TypeName(CStr(1)) & TypeName(CBool(1))
' expect: ByteIntegerLongSingleDoubleCurrencyStringBoolean
