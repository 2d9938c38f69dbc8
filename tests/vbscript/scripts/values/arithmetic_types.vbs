' Integer results overflow to Long, Long to Double; / is a Double; \ and Mod round
' their operands to even first; ^ is a Double.
Print TypeName(32767 + 1) & " " & TypeName(32766 + 1)
' expect: Long Integer
Print TypeName(2147483647 + 1) & " " & (2147483647 + 1)
' expect: Double 2147483648
Print TypeName(200 * 200) & " " & TypeName(CByte(200) + CByte(100))
' expect: Long Integer
Print TypeName(6 / 3) & " " & 6 / 4
' expect: Double 1.5
Print 7 \ 2 & " " & 7.5 \ 2 & " " & 6.5 \ 2 & " " & -7 \ 2
' expect: 3 4 3 -3
Print 7 Mod 3 & " " & -7 Mod 3 & " " & 5.5 Mod 3
' expect: 1 -1 0
Print 2 ^ 10 & " " & TypeName(2 ^ 2) & " " & -2 ^ 2
' expect: 1024 Double 4
Print TypeName(-32768) & " " & TypeName(-(-32768))
' expect: Long Long
Print 0.1 + 0.2 & " " & 1E15 & " " & 1.5E-7
' expect: 0.3 1E+15 1.5E-07
Print True + True & " " & TypeName(Empty + Empty)
' expect: -2 Integer
