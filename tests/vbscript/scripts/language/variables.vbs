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
