' A compile error stops the whole piece before any of it runs.
Print "never"
If True Then
  Print "x"
' expect error: Expected 'End' (line 5)
