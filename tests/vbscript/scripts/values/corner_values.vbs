' Values in the corners of the conversions.
Print CBool("#TRUE#") & " " & CBool("#false#") & " " & CBool("True")
' expect: True False True
If "#TRUE#" Then Print "the text #TRUE# is True"
' expect: the text #TRUE# is True
Print CByte(True) & " " & TypeName(CByte(True)) & " " & CByte(False)
' expect: 255 Byte 0
Print Round(True) & " " & TypeName(Round(True)) & " " & TypeName(Round(False))
' expect: True Boolean Boolean
' The generator's state before any other call.
Print Rnd(0) & " " & Rnd(0)
' expect: 0.01953125 0.01953125
' A For loop over texts counts with numbers.
Dim x, n
For x = "1" To "2"
  n = n + 1
  Print x & " " & TypeName(x)
Next
Print "passes " & n & ", after " & x & " " & TypeName(x)
' expect: 1 Double
' expect: 2 Double
' expect: passes 2, after 3 Double
For x = 1 To "3" Step "2"
  Print "step " & x & " " & TypeName(x)
Next
' expect: step 1 Integer
' expect: step 3 Double
' A Single compared with a Double compares at the Single's precision.
Print (CSng(0.001 * 0.001) = 0.000001) & " " & (CDbl(CSng(0.1)) = 0.1) & " " & (CSng(0.1) = 0.1) & " " & (CSng(1.5) < 1.50000001)
' expect: True False True False
