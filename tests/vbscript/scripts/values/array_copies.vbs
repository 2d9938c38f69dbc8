' Arrays are values: storing one, also into one of its own elements, stores a copy,
' so no array ever holds itself and a walk through the elements ends.
Function Depth(x)
    Dim e, d
    Depth = 0
    If Not IsArray(x) Then Exit Function
    For Each e In x
        d = Depth(e)
        If d > Depth Then Depth = d
    Next
    Depth = Depth + 1
End Function

Dim a : a = Array(1, 2, 3)
a(1) = a
Print Depth(a) & " " & a(1)(1) & " " & UBound(a(1))
' expect: 2 2 2
Dim inner : inner = a(1)
inner(0) = 9
Print a(0) & " " & a(1)(0)
' expect: 1 1

Dim b : b = Array(0)
b(0) = Array(b)
Print Depth(Array(0, b)) & " " & IsArray(b(0)(0)(0))
' expect: 4 False

Sub StoreInto(target, value)
    target = value
End Sub
Dim c : c = Array(1, 2)
StoreInto c(1), c
Print Depth(c) & " " & c(1)(1)
' expect: 2 2

Class Holder
    Public items(2)
End Class
Dim h : Set h = New Holder
Dim d : d = Array(5, 6)
h.items(1) = d
d(0) = 7
Print h.items(1)(0)
' expect: 5
