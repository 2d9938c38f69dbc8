' A runtime error inside a procedure names the procedure's line, not the caller's.
Function Inner(a)
  Dim arr(1)
  Inner = arr(a)
End Function
Print Inner(1) & "|"
' expect: |
Print Inner(2)
' expect error: Subscript out of range (line 4)
