' Fixed, dynamic and multi-dimensional arrays, ReDim Preserve, Erase, bounds.
Dim fixed(3), grid(2, 3), dyn()
fixed(3) = "last"
Print UBound(fixed) & " " & fixed(3)
' expect: 3 last
grid(2, 3) = 6
Print UBound(grid, 1) & "x" & UBound(grid, 2) & " " & grid(2, 3)
' expect: 2x3 6
ReDim dyn(1)
dyn(0) = "a": dyn(1) = "b"
ReDim Preserve dyn(3)
dyn(3) = "d"
Print Join(dyn, ",")
' expect: a,b,,d
ReDim dyn(1)
Print "[" & dyn(0) & "]" & UBound(dyn)
' expect: []1
Dim e
e = Array()
Print UBound(e)
' expect: -1
Dim copy
copy = fixed
copy(3) = "changed"
Print fixed(3) & " " & copy(3)
' expect: last changed
Erase fixed
Print "[" & fixed(3) & "]"
' expect: []
Sub Fill(a)
  ReDim a(2)
  a(2) = "filled"
End Sub
Dim target
Fill target
Print target(2)
' expect: filled
