' Globals and array elements pass by reference; an element's array is locked while
' the call runs.
Dim g, list(1)
g = 1
Sub Bump(ByRef v)
  v = v * 10
End Sub
Bump g
Print g
' expect: 10
Sub Swap(a, b)
  Dim t
  t = a : a = b : b = t
End Sub
list(0) = "x" : list(1) = "y"
Swap list(0), list(1)
Print list(0) & list(1)
' expect: yx
Dim dyn()
ReDim dyn(2)
Sub Grow(item)
  On Error Resume Next
  ReDim dyn(5)
  Print Err.Number & " " & Err.Description
End Sub
Grow dyn(1)
Print UBound(dyn)
' expect: 10 This array is fixed or temporarily locked
' expect: 2
