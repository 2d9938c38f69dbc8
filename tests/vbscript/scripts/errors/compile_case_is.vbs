Select Case 3
  Case Is > 2
    Print "never"
End Select
' expect error: Expected expression (line 2)
