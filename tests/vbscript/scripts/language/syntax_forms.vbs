' Legal forms of the language that a script may use without a colon or a line of
' their own.
' A statement on the line of its Case.
Select Case 2
  Case 1 Print "one"
  Case 2 Print "two" : Print "two, again"
  Case Else Print "else"
End Select
Select Case "z"
  Case "a", "b" Print "a or b"
  Case Else Print "else"
End Select
' expect: two
' expect: two, again
' expect: else
' A procedure defined twice in one piece: the last definition wins.
Function Twice(x)
  Twice = x * 2
End Function
Function Twice(x)
  Twice = x * 3
End Function
Print Twice(2)
' expect: 6
' Comparisons written the other way round.
Print (3 => 2) & " " & (3 =< 2) & " " & (3 >< 2) & " " & (2 >< 2)
' expect: True False True False
' A procedure on one line, and End Sub right after a statement.
Sub OneLine : Print "one line" : End Sub
OneLine
Sub Tail
  Print "tail" End Sub
Tail
Function Inc(n) : Inc = n + 1 End Function
Print Inc(1)
' expect: one line
' expect: tail
' expect: 2
' A procedure declared inside an If of the global code exists either way.
If False Then
  Function Hidden()
    Hidden = "declared inside If False"
  End Function
End If
Print Hidden()
' expect: declared inside If False
' Keywords as member names after a dot.
Class Names
  Public [Rem], [End], [Next]
End Class
Dim holder
Set holder = New Names
holder.Rem = "rem" : holder.End = "end" : holder.Next = "next"
Print holder.Rem & " " & holder.End & " " & holder.Next ' a comment after them
' expect: rem end next
' A number too small for a Double is 0.
Dim tiny
tiny = 1e-94938484
Print tiny & " " & TypeName(tiny) & " " & 0.000001e-400
' expect: 0 Double 0
' "&" directly before a name that starts with h or o is the operator.
Dim hi
hi = "there"
Print "x" &hi
' expect: xthere
' Parentheses around the callee.
Function Tenfold(a)
  Tenfold = a * 10
End Function
Sub Show(a)
  Print "show " & a
End Sub
Dim y
call (((Show))) (3)
y = (Tenfold)(4)
Print y & " " & ((Tenfold))(5)
' expect: show 3
' expect: 40 50
