' Dim a() is an empty dynamic array, and Erase leaves a dynamic array so.
Dim a(), n, e
Print IsArray(a) & " " & TypeName(a) & " " & VarType(a)
' expect: True Variant() 8204
n = 0
For Each e In a
  n = n + 1
Next
Print "passes " & n
' expect: passes 0
On Error Resume Next
n = UBound(a) : Print "UBound " & Err.Number : Err.Clear
n = LBound(a) : Print "LBound " & Err.Number : Err.Clear
n = a(0) : Print "a(0) " & Err.Number : Err.Clear
a(0) = 1 : Print "a(0) = 1 " & Err.Number : Err.Clear
On Error GoTo 0
' expect: UBound 9
' expect: LBound 9
' expect: a(0) 9
' expect: a(0) = 1 9
ReDim Preserve a(2)
a(2) = "z"
Print UBound(a) & a(2)
' expect: 2z
Erase a
Print IsArray(a) & " " & TypeName(a)
' expect: True Variant()
On Error Resume Next
n = UBound(a) : Print "after Erase " & Err.Number : Err.Clear
On Error GoTo 0
' expect: after Erase 9
ReDim a(1)
Print UBound(a)
' expect: 1
' The same in a procedure and in a class.
Sub Local()
  Dim b(), c
  c = 0
  For Each e In b
    c = c + 1
  Next
  Print "local " & IsArray(b) & " " & c
End Sub
Local
' expect: local True 0
Class Holder
  Public Items()
End Class
Dim h
Set h = New Holder
Print "field " & IsArray(h.Items)
' expect: field True
