' Endless recursion ends in "Out of stack space", not a crash.
Function Down(n)
  Down = Down(n + 1)
End Function
Down 1
' expect error: Out of stack space (line 3)
