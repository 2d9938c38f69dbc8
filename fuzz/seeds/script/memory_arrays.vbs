On Error Resume Next
Dim a(), b, i
For i = 0 To 100000000
  ReDim Preserve a(i)
  a(i) = Array(a(0), i)
Next
ReDim b(16000000)
a = Array(1, 2, 3)
a(1) = a
b = Split(Space(50000000))
