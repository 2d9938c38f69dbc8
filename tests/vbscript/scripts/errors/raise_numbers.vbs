' Err.Raise: every number a script may raise is an ordinary, catchable error, 1
' included; numbers above 65535 are invalid; an HRESULT becomes its VBScript error.
On Error Resume Next
Err.Raise 1
Print Err.Number & " " & Err.Description & " " & Err.Source
' expect: 1 Unknown runtime error Microsoft VBScript runtime error
Err.Raise 0 : Print Err.Number
Err.Raise &H10000& : Print Err.Number
Err.Raise -3000000000 : Print Err.Number
Err.Raise : Print Err.Number
' expect: 5
' expect: 5
' expect: 6
' expect: 450
Err.Raise &H8000 : Print Err.Number
Err.Raise &HFFFF : Print Err.Number
Err.Raise -&H8000 : Print Err.Number
Err.Raise vbObjectError + 513 : Print Err.Number
' expect: -32768
' expect: -1
' expect: 32768
' expect: -2147220991
Err.Clear
Err.Raise &H8007000E&
Print Err.Number & " " & Err.Description & " " & Err.Source
' expect: 7 Out of memory Microsoft VBScript runtime error
Err.Clear
Err.Raise &H800A000B&
Print Err.Number & " " & Err.Description
' expect: 11 Division by zero
Err.Clear
Err.Raise &H80070057& : Print Err.Number
' expect: 5
' HelpFile and HelpContext are kept; what a later Raise leaves out carries over.
Err.Clear
Err.Raise 1, 2, "desc", "hf", 1
Print Err.Number & " " & Err.Source & " " & Err.Description & " " & Err.HelpFile & " " & Err.HelpContext
' expect: 1 2 desc hf 1
Err.Raise 5
Print Err.Number & " " & Err.Source & " " & Err.Description & " " & Err.HelpFile & " " & Err.HelpContext
' expect: 5 2 desc hf 1
Err.Clear
Err.Raise 1, "test"
Err.Raise &H8007000E&
Print Err.Number & " " & Err.Source & " " & Err.Description
' expect: 7 test Unknown runtime error
' An error of the engine replaces them all.
Err.Raise 1, 2, "desc", "hf", 1
Err.NoSuchMember
Print Err.Number & " " & Err.Source & " [" & Err.HelpFile & "] " & Err.HelpContext
' expect: 438 Microsoft VBScript runtime error [] 0
On Error GoTo 0
Print Err.Number & " [" & Err.Description & "]"
' expect: 0 []
' Uncaught, error 1 stops the script like any other error.
Err.Raise 1, "Post", "Stopped on purpose"
Print "not reached"
' expect error: Stopped on purpose (line 56)
