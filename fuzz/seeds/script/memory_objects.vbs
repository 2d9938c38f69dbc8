Class Node
  Public other, pad
  Sub Class_Terminate()
    pad = pad & Space(1000)
  End Sub
End Class
Dim n, i
For i = 0 To 10000000
  Set n = New Node
  n.pad = Space(50)
  Set n.other = n
Next
