' With, Execute and ExecuteGlobal, and Eval inside scripts.
Class Point
  Public X, Y
End Class
Dim p
Set p = New Point
With p
  .X = 3
  .Y = .X + 1
End With
Print p.X & "," & p.Y
' expect: 3,4
ExecuteGlobal "Dim made : made = 7"
Print made
' expect: 7
Execute "Function Made2() : Made2 = ""fn"" : End Function"
Print Made2()
' expect: fn
Function LocalScope()
  Dim v
  v = 2
  Execute "v = v * 10"
  LocalScope = Eval("v + 1")
End Function
Print LocalScope()
' expect: 21
Print Eval("1 + 2 * 3")
' expect: 7
