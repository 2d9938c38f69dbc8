' VBScript has no Case … To (nor Case Is): it is a syntax error here too.
Select Case 3
  Case 1 To 5
    Print "never"
End Select
' expect error: Expected end of statement (line 3)
