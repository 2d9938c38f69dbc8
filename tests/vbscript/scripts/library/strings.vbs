' String functions count and cut bytes.
Dim s
s = "Hello, World"
Print Len(s) & " " & Left(s, 5) & " " & Right(s, 5) & " " & Mid(s, 8) & " " & Mid(s, 8, 3)
' expect: 12 Hello World World Wor
Print InStr(s, "o") & " " & InStr(6, s, "o") & " " & InStr(s, "x") & " " & InStrRev(s, "o")
' expect: 5 9 0 9
Print InStr(1, s, "WORLD", vbTextCompare) & " " & StrComp("a", "B") & " " & StrComp("a", "A", 1)
' expect: 8 1 0
Print Replace(s, "o", "0") & " " & Replace("aaaa", "a", "b", 2, 2)
' expect: Hell0, W0rld bba
Print UCase(s) & " " & Asc(LCase(Chr(192))) & " " & Asc(UCase(Chr(255))) & " " & Asc(UCase(Chr(184)))
' expect: HELLO, WORLD 224 223 168
Print "[" & Trim("  x  ") & "][" & LTrim("  x ") & "][" & RTrim(" x  ") & "]"
' expect: [x][x ][ x]
Print Space(3) & "|" & String(3, "*") & String(2, 65) & " " & StrReverse("abc")
' expect:    |***AA cba
Print Asc("A") & " " & Chr(66) & " " & AscW(Chr(192)) & " " & Asc(ChrW(1040)) & " " & Len(Chr(0)) & " " & ChrW(20013)
' expect: 65 B 1040 192 1 ?
Dim parts
parts = Split("a,b,,c", ",")
Print UBound(parts) & " " & Join(parts, "|") & " " & Join(Filter(Array("ab", "cd", "ae"), "a"), ",")
' expect: 3 a|b||c ab,ae
Print Hex(255) & " " & Hex(-1) & " " & Oct(8) & " " & Hex(-32768) & " " & Hex(CInt(-32768))
' expect: FF FFFF 10 FFFF8000 8000
