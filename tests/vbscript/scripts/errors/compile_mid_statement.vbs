' VBScript has no Mid statement (it is VBA's): assigning to Mid(...) is a syntax error.
Dim s
s = "abc"
Mid(s, 1, 1) = "X"
' expect error: Syntax error (line 4)
