' Texts of every length, short ones kept inside their value and longer ones in a
' block, and s = s & ... that appends in place: no other holder of the text sees it
' change.
Dim s14, s15
s14 = "ABCDEFGHIJKLMN"
s15 = s14 & "O"
Print Len(s14) & " " & Len(s15) & " " & TypeName(s14) & " " & VarType(s15)
' expect: 14 15 String 8
Print Mid(s15, 14) & " " & (Left(s15, 14) = s14) & " " & (s14 < s15) & " " & StrComp(s14, s15)
' expect: NO True True -1
Print Len(s14 & s15) & " " & Right(s14 & s15, 3) & " " & Len(Mid(s15, 2))
' expect: 29 MNO 14

' A NUL is a character like any other, in a short text and in a long one.
Dim z, zl
z = "ab" & Chr(0) & "cd"
zl = z & z & z & z
Print Len(z) & " " & InStr(z, Chr(0)) & " " & Asc(Mid(z, 3, 1)) & " " & Len(zl) & " " & InStr(4, zl, Chr(0))
' expect: 5 3 0 20 8
Print (z & "" = z) & " " & (Left(zl, 5) = z) & " " & Len(Replace(zl, Chr(0), ""))
' expect: True True 16

' s = s & s doubles the text, short or long.
Dim d, i
d = "xy"
For i = 1 To 5
    d = d & d
Next
Print Len(d) & " " & Left(d, 5) & " " & Right(d, 3)
' expect: 64 xyxyx yxy

Sub Appends()
    Dim t, kept, parts(2), k
    t = "G1"
    For k = 1 To 20
        t = t & " X" & k
        ' Another variable and an array element take the text as it was.
        If k = 5 Then kept = t
        If k = 12 Then parts(0) = t
    Next
    Print Len(t) & " " & Right(t, 7) & " | " & kept & " | " & Len(parts(0)) & " " & Right(parts(0), 3)
    ' After a copy, the next append still leaves the copy alone.
    kept = t
    t = t & "!"
    Print Len(kept) & " " & Right(kept, 3) & " " & Right(t, 3)
End Sub
Appends
' expect: 73 X19 X20 | G1 X1 X2 X3 X4 X5 | 41 X12
' expect: 73 X20 20!

' A ByRef parameter appends to the caller's variable; the caller's other copies and a
' parenthesised argument (passed by value) stay as they were.
Sub AddTo(text)
    text = text & "-and-more-text"
End Sub
Dim caller, other
caller = "a text longer than fourteen"
other = caller
AddTo caller
AddTo caller
AddTo (other)
Print caller & " | " & other
' expect: a text longer than fourteen-and-more-text-and-more-text | a text longer than fourteen

' A function's own result appended to, and Null and Empty among the parts.
Function Build(n)
    Dim k
    Build = ""
    For k = 1 To n
        Build = Build & Chr(64 + k) & Null & Empty
    Next
End Function
Print Build(16) & " " & Len(Build(3))
' expect: ABCDEFGHIJKLMNOP 3

' A comparison with a literal leaves nothing behind on the stack: an Empty pushed
' next is Empty.
Function Kind(v)
    Kind = TypeName(v)
End Function
Sub AfterComparisons()
    Dim i, t
    i = 5
    t = "abc"
    If i > 1 Then Print Kind(Empty)
    If t = "abc" Then Print Kind(Empty)
    If i < 2 Then Print "no" Else Print Kind(Empty)
End Sub
AfterComparisons
' expect: Empty
' expect: Empty
' expect: Empty
