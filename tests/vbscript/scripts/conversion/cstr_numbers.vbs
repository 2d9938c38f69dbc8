' The text of numbers: at most 15 significant digits, exponent form from 1E+15 and
' below 1E-4, "." always.
Print CStr(1E15) & " " & CStr(123456789012345) & " " & CStr(1E20)
' expect: 1E+15 123456789012345 1E+20
Print CStr(0.000001) & " " & CStr(1/3) & " " & CStr(2/3)
' expect: 1E-06 0.333333333333333 0.666666666666667
Print CStr(0.1 * 3) & " " & CStr(-1.5) & " " & CStr(100)
' expect: 0.3 -1.5 100
Print CStr(CSng(1.1)) & " " & CStr(CCur(1.23456)) & " " & CStr(CCur(10))
' expect: 1.1 1.2346 10
Print Replace(CStr(12.5), ",", ".")
' expect: 12.5
Print CStr(True) & " " & CStr(False) & " [" & CStr(Empty) & "]"
' expect: True False []
