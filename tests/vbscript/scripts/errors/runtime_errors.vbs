' Each runtime error keeps VBScript's number and description.
On Error Resume Next
Dim a(2), x, o
x = 1 / 0 : Print Err.Number & " " & Err.Description
x = "a" * 2 : Print Err.Number & " " & Err.Description
x = a(5) : Print Err.Number & " " & Err.Description
x = CInt(40000) : Print Err.Number & " " & Err.Description
x = Mid("abc", 0) : Print Err.Number & " " & Err.Description
x = Left("abc") : Print Err.Number & " " & Err.Description
x = o.Name : Print Err.Number & " " & Err.Description
Set o = CreateObject("Scripting.FileSystemObject") : Print Err.Number & " " & Err.Description
Set x = 5 : Print Err.Number & " " & Err.Description
x = CStr(Null) : Print Err.Number & " " & Err.Description
' expect: 11 Division by zero
' expect: 13 Type mismatch
' expect: 9 Subscript out of range
' expect: 6 Overflow
' expect: 5 Invalid procedure call or argument
' expect: 450 Wrong number of arguments or invalid property assignment
' expect: 424 Object required
' expect: 429 ActiveX component can't create object: 'Scripting.FileSystemObject'
' expect: 424 Object required
' expect: 94 Invalid use of Null
Dim big
big = Space(300000000) : Print Err.Number & " " & Err.Description
ReDim huge(100000, 100000) : Print Err.Number & " " & Err.Description
' expect: 14 Out of string space
' expect: 7 Out of memory
