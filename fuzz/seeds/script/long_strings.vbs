s = String(100000000, "a") & "b"
p = String(100000, "a") & "B"
x = InStr(1, s, p, vbTextCompare) + InStrRev(s, p) + Len(Replace(s, "a", "bb"))
y = StrComp(s, s & "c", 1) + UBound(Split(s, "aa", -1, 1)) + UBound(Filter(Array(s, p), "B", True, 1))
z = Len(Join(Array(s, s, s), p))
