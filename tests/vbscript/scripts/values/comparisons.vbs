' Numbers compare as numbers, strings as bytes, Empty as 0 or "", a literal number
' with a numeric string as numbers; between variables a number is less than a string.
Dim n, s
n = 10 : s = "9"
Print (n > s) & " " & (n < s)
' expect: False True
Print (10 > "9") & " " & ("abc" < "abd") & " " & ("B" < "a")
' expect: True True True
Print (Empty = 0) & " " & (Empty = "") & " " & (Empty < 1)
' expect: True True True
Print (1 = 1.0) & " " & (CLng(3) = CDbl(3)) & " " & (True = -1)
' expect: True True True
Dim o1, o2
Set o1 = Nothing
Set o2 = Nothing
Print (o1 Is o2) & " " & (o1 Is Nothing)
' expect: True True
