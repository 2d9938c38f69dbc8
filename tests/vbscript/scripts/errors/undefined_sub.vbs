NoSuchSub 1
' expect error: Type mismatch: 'NoSuchSub' (line 1)
