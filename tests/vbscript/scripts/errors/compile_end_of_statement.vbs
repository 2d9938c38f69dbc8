Print "never"
x = 1 2
' expect error: Expected end of statement (line 2)
