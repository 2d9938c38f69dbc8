Dim v
Const C = v + 1
' expect error: Expected literal constant (line 2)
