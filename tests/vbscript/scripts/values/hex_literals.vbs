' &H and &O literals: an Integer when the digits fit in 16 bits, a Long beyond; the
' "&" suffix makes a Long of any size (the colours and masks of 16-bit scripts).
Print &HFFFF& & " " & TypeName(&HFFFF&) & " " & &HFFFF & " " & TypeName(&HFFFF)
' expect: 65535 Long -1 Integer
Print &HFFFF& - 100 & " " & &H00FF00& & " " & &HFF& & " " & TypeName(&HFF&)
' expect: 65435 65280 255 Long
Print &H8000 & " " & &H8000& & " " & &H7FFF & " " & TypeName(&H7FFF)
' expect: -32768 32768 32767 Integer
Print &HFFFFFFFF& & " " & &H80000000 & " " & &H10000 & " " & TypeName(&H10000)
' expect: -1 -2147483648 65536 Long
Print &O177777 & " " & &O177777& & " " & &o17&
' expect: -1 65535 15
Print (&HFF00& And &H0FF0&) & " " & Hex(&HFFFF& Or &H10000)
' expect: 3840 1FFFF
' "&" followed by a name that only starts like a radix prefix is the operator.
Dim hi, ho
hi = "there" : ho = "!"
Print "x" &hi &ho
' expect: xthere!
