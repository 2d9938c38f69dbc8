' + joins two strings but adds a string to a number; & always joins text.
Print "1" + "2" & " " & "1" + 2 & " " & 1 & 2
' expect: 12 3 12
Print TypeName("1" + 2) & " " & TypeName(1 & 2)
' expect: Double String
Print "a" & Empty & Null & "b"
' expect: ab
Print IsNull(Null & Null) & " " & IsNull(1 + Null) & " " & IsNull(Null > 1)
' expect: True True True
Print 3 & " " & 2.5 & " " & True & " " & -0.5
' expect: 3 2.5 True -0.5
