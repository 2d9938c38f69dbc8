' Functions and Subs: ByRef is the default (variables, array elements, globals),
' ByVal copies, parentheses around an argument pass it by value, Call.
Sub AddOne(n)
  n = n + 1
End Sub
Sub AddOneByVal(ByVal n)
  n = n + 1
End Sub
Function Twice(x)
  Twice = x * 2
End Function
Dim a, arr(2)
a = 1
AddOne a
Print a
' expect: 2
AddOneByVal a
Print a
' expect: 2
AddOne (a)
Print a
' expect: 2
Call AddOne(a)
Print a
' expect: 3
arr(1) = 10
AddOne arr(1)
Print arr(1)
' expect: 11
Print Twice(21)
' expect: 42
Print Twice(Twice(2))
' expect: 8
Function Fact(n)
  If n <= 1 Then
    Fact = 1
  Else
    Fact = n * Fact(n - 1)
  End If
End Function
Print Fact(10)
' expect: 3628800
Function NoArgs
  NoArgs = "called"
End Function
Print NoArgs
' expect: called
Sub Early(x)
  If x Then Exit Sub
  Print "not exited"
End Sub
Early True
Early False
' expect: not exited
