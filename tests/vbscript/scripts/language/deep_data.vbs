' Freeing deep data (a long chain of objects, deeply nested arrays) does not exhaust
' the stack.
Class Link
  Public NextLink
End Class
Dim head, node, i, a
Set head = New Link
Set node = head
For i = 1 To 200000
  Set node.NextLink = New Link
  Set node = node.NextLink
Next
Set node = Nothing
Set head = Nothing
For i = 1 To 200000
  a = Array(a)
Next
a = Empty
Print "freed"
' expect: freed
