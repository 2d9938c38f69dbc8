' Case-insensitive names, comments, continuation, colons, Const, implicit variables
' (a procedure's undeclared name is its own local unless a global exists).
Const Greeting = "hi", Answer = 42
dim Counter : COUNTER = 5 ' trailing comment
Rem a Rem comment
Print counter & " " & greeting & " " & answer
' expect: 5 hi 42
Dim long_name
long_name = 1 + _
  2 + _
  3
Print Long_Name
' expect: 6
Sub UsesImplicit()
  tmp = "local"
  Counter = Counter + 1
End Sub
UsesImplicit
Print Counter & "[" & tmp & "]"
' expect: 6[]
Print Len(vbCrLf) & " " & vbTrue & " " & VarType(vbNullString)
' expect: 2 -1 8
' A Const may be an expression of literals and other constants.
Const Width = 590, Half = Width / 2, Label = "W=" & Width, Flags = 1 Or 4
Print Half & " " & Label & " " & Flags & " " & TypeName(Half)
' expect: 295 W=590 5 Double
Function UsesConst()
  Const Local_ = Width \ 100
  UsesConst = Local_ + 1
End Function
Print UsesConst()
' expect: 6
' Once a global of that name exists, the procedure's undeclared name is the global.
ExecuteGlobal "tmp = ""global"""
UsesImplicit
Print tmp
' expect: local
