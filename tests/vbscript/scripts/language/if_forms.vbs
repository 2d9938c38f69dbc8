' Block If with ElseIf and Else, and the single-line forms.
Dim x
For x = 1 To 4
  If x = 1 Then
    Print "one"
  ElseIf x = 2 Then
    Print "two"
  ElseIf x = 3 Then Print "three"
  Else
    Print "many"
  End If
Next
' expect: one
' expect: two
' expect: three
' expect: many
If x > 3 Then Print "single" Else Print "never"
' expect: single
If x < 3 Then Print "never" Else Print "else": Print "same line"
' expect: else
' expect: same line
If True Then Print "a": Print "b"
' expect: a
' expect: b
If Null Then Print "null is true" Else Print "null is false"
' expect: null is false
