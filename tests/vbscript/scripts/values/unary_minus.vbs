' Unary minus binds tighter than every binary operator, ^ included.
Print -2 ^ 2 & " " & -(2 ^ 2) & " " & 2 ^ -2 & " " & -2 ^ 3
' expect: 4 -4 0.25 -8
Dim x
x = 3
Print -x ^ 2 & " " & 10 - x ^ 2 & " " & -x * -x & " " & 2 * -x + 1
' expect: 9 1 9 -5
Const NegSquare = -3 ^ 2
Print NegSquare
' expect: 9
