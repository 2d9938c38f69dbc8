' Objects are references; Is compares them; an object field holds another object.
Class Node
  Public Value, NextNode
End Class
Dim a, b
Set a = New Node
Set b = a
b.Value = "shared"
Print a.Value & " " & (a Is b)
' expect: shared True
Set a.NextNode = New Node
a.NextNode.Value = "second"
Print a.NextNode.Value
' expect: second
Set a.NextNode.NextNode = a
Print a.NextNode.NextNode.Value
' expect: shared
