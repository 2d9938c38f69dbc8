' ByRef arguments keep working when a procedure's result is passed straight on.
Function Clamp(ByRef v)
  If v > 10 Then v = 10
  Clamp = v
End Function
Function Fmt(t)
  Fmt = "[" & t & "]"
End Function
Function SetVal(ByRef target, result)
  target = "set"
  SetVal = result
End Function
Sub Chk(b)
  Print "checked " & b
End Sub
Dim v, x, y
v = 15
y = Fmt(Clamp(v))
Print y & " " & v
' expect: [10] 10
x = "unset"
Call Chk(SetVal(x, True))
Print x
' expect: checked True
' expect: set
x = "unset"
Chk SetVal(x, 1)
Print x
' expect: checked 1
' expect: set
Class Box
  Public Function Show(t)
    Show = "<" & t & ">"
  End Function
End Class
Dim b
Set b = New Box
v = 42
Print b.Show(Clamp(v)) & " " & v
' expect: <10> 10
' Array elements too, and an index that is itself a call.
Dim arr(2)
arr(1) = 99
Print Fmt(Clamp(arr(1))) & " " & arr(1)
' expect: [10] 10
' A parenthesised argument is a copy: the procedure cannot change the caller's.
Sub AddOne(a)
  a(0) = a(0) + 1
End Sub
Sub Twice(n)
  n = n * 2
End Sub
Dim nums(1)
nums(0) = 1
AddOne (nums)
Print nums(0)
' expect: 1
AddOne nums
Print nums(0)
' expect: 2
Call AddOne((nums))
Print nums(0)
' expect: 2
x = 5
Twice (x)
Print x
' expect: 5
Twice x
Print x
' expect: 10
