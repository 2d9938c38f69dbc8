' And, Or, Not, Xor, Eqv, Imp: logical on Booleans, bitwise on numbers; Null is
' unknown unless the other side decides.
Print (True And False) & " " & (True Or False) & " " & (Not True) & " " & (True Xor True)
' expect: False True False False
Print (12 And 10) & " " & (12 Or 3) & " " & (Not 0) & " " & (5 Xor 3)
' expect: 8 15 -1 6
Print (True Eqv False) & " " & (False Imp False) & " " & (5 Eqv 3) & " " & (5 Imp 3)
' expect: False True -7 -5
Print (Null And False) & " " & IsNull(Null And True) & " " & (Null Or True) & " " & IsNull(Not Null)
' expect: False True True True
