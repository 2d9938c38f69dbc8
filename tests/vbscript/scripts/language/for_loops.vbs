' For with negative and fractional steps; the bounds are evaluated once.
Dim i, s, n
s = ""
For i = 10 To 1 Step -3
  s = s & i & " "
Next
Print s
' expect: 10 7 4 1 
s = ""
For i = 0 To 1 Step 0.25
  s = s & i & " "
Next
Print s
' expect: 0 0.25 0.5 0.75 1 
n = 3
s = ""
For i = 1 To n
  n = 10
  s = s & i
Next
Print s & " " & i
' expect: 123 4
For i = 5 To 1
  Print "never"
Next
Print i
' expect: 5
For i = 1 To 10
  If i = 3 Then Exit For
Next
Print i
' expect: 3
Dim total, item
For Each item In Array(1, 2, 3.5)
  total = total + item
Next
Print total
' expect: 6.5
