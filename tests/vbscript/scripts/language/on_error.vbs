' On Error Resume Next goes on with the next statement and fills Err; GoTo 0 ends it.
On Error Resume Next
Dim x
x = 1 / 0
Print Err.Number & " " & Err.Description
' expect: 11 Division by zero
Err.Clear
Print Err.Number
' expect: 0
x = CInt("abc")
Print Err.Number & " " & Err.Source
' expect: 13 Microsoft VBScript runtime error
Err.Raise 1000, "MySource", "My message"
Print Err.Number & " " & Err.Source & " " & Err.Description
' expect: 1000 MySource My message
' A raise that leaves out the source and description keeps those Err holds; after
' Err.Clear the number's own text is taken.
Err.Raise 9
Print Err.Number & " " & Err.Source & " " & Err.Description
' expect: 9 MySource My message
Err.Clear
Err.Raise 9
Print Err.Description
' expect: Subscript out of range
Function Fails()
  Fails = 1
  Dim a
  a = 1 / 0
  Fails = 2
End Function
Err.Clear
x = Fails()
Print Err.Number & " [" & x & "]"
' expect: 11 []
If 1 / 0 = 5 Then
  Print "inside: the failed condition goes on with the next statement"
End If
' expect: inside: the failed condition goes on with the next statement
On Error GoTo 0
Print Err.Number
' expect: 0
' A For Each over something that is no collection: the error is caught, the loop ends.
On Error Resume Next
Dim each_
For Each each_ In 5
  Print "body once"
Next
Print Err.Number & " after loop"
' expect: body once
' expect: 13 after loop
