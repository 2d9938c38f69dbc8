Option Explicit
' With Option Explicit an undeclared name is an error when the statement runs.
Dim declared
declared = 1
Print "ran"
undeclared = 2
' expect: ran
' expect error: Variable is undefined: 'undeclared' (line 6)
