' Do While/Until before and after the body, While … Wend, Exit Do.
Dim n
n = 0
Do While n < 3
  n = n + 1
Loop
Print n
' expect: 3
Do Until n = 0
  n = n - 1
Loop
Print n
' expect: 0
Do
  n = n + 1
Loop While n < 0
Print n
' expect: 1
Do
  n = n + 1
Loop Until n >= 5
Print n
' expect: 5
While n > 2
  n = n - 1
Wend
Print n
' expect: 2
Do
  n = n + 1
  If n = 7 Then Exit Do
Loop
Print n
' expect: 7
