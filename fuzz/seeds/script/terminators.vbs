Class Endless
  Sub Class_Terminate()
    On Error Resume Next
    Do : x = 1 / 0 : Loop
  End Sub
End Class
Class Reviver
  Sub Class_Terminate()
    Set saved = Me
    Set keep = New Endless
  End Sub
End Class
Dim saved, keep
Set g = New Endless
Set r = New Reviver
Set r = Nothing
Set g = Nothing
