' An error nobody catches ends the piece and names its line.
Print "before"
Dim x
x = "abc" + 1
Print "never"
' expect: before
' expect error: Type mismatch (line 4)
