' Select Case with lists of values and Case Else; the first matching case wins.
Function Kind(v)
  Select Case v
    Case 0
      Kind = "zero"
    Case 1, 2, 3
      Kind = "small"
    Case "a", "b": Kind = "letter"
    Case 3
      Kind = "never"
    Case Else
      Kind = "other"
  End Select
End Function
Print Kind(0)
Print Kind(2)
Print Kind("b")
Print Kind(3)
Print Kind(99)
' expect: zero
' expect: small
' expect: letter
' expect: small
' expect: other
Select Case 5
  Case 1
    Print "no else, no match"
End Select
Print "after"
' expect: after
