' Errors VBScript raises in the corners of the library, with their numbers.
On Error Resume Next
Dim x
' Nothing has no value: 91, "Object variable not set".
x = Nothing : Print "x = Nothing " & Err.Number & " " & Err.Description : Err.Clear
x = "" & Nothing : Print "concat " & Err.Number : Err.Clear
x = Not Nothing : Print "Not " & Err.Number : Err.Clear
x = Nothing.Name : Print "member " & Err.Number : Err.Clear
' expect: x = Nothing 91 Object variable not set
' expect: concat 91
' expect: Not 91
' expect: member 424
' Null where a value is needed: 94; the Format functions say 13.
x = Replace(Null, "a", "b") : Print "Replace " & Err.Number : Err.Clear
x = Replace("ab", "a", Null) : Print "Replace with " & Err.Number : Err.Clear
x = InStrRev(Null, "a") : Print "InStrRev " & Err.Number : Err.Clear
x = Mid("abc", 1, Null) : Print "Mid " & Err.Number : Err.Clear
x = Right("abc", Null) : Print "Right " & Err.Number : Err.Clear
x = Join(Null) : Print "Join " & Err.Number : Err.Clear
x = Sgn(Null) : Print "Sgn " & Err.Number : Err.Clear
x = DateSerial(2026, Null, 1) : Print "DateSerial " & Err.Number : Err.Clear
x = DateAdd("d", Null, #1/1/2026#) : Print "DateAdd " & Err.Number : Err.Clear
x = Weekday(#1/1/2026#, Null) : Print "Weekday " & Err.Number : Err.Clear
x = TimeSerial(1, 2, Null) : Print "TimeSerial " & Err.Number : Err.Clear
x = MonthName(Null) : Print "MonthName " & Err.Number : Err.Clear
x = FormatNumber(Null) : Print "FormatNumber " & Err.Number : Err.Clear
x = FormatCurrency(Null) : Print "FormatCurrency " & Err.Number : Err.Clear
x = FormatPercent(Null) : Print "FormatPercent " & Err.Number : Err.Clear
x = FormatDateTime(Null) : Print "FormatDateTime " & Err.Number : Err.Clear
' expect: Replace 94
' expect: Replace with 94
' expect: InStrRev 94
' expect: Mid 94
' expect: Right 94
' expect: Join 94
' expect: Sgn 94
' expect: DateSerial 94
' expect: DateAdd 94
' expect: Weekday 94
' expect: TimeSerial 94
' expect: MonthName 94
' expect: FormatNumber 13
' expect: FormatCurrency 13
' expect: FormatPercent 13
' expect: FormatDateTime 13
' A Null text where a result may be Null gives Null, no error.
Print IsNull(Mid(Null, 1)) & IsNull(Right(Null, 1)) & IsNull(Left(Null, 0)) & IsNull(InStr("a", Null)) & IsNull(Weekday(Null)) & IsNull(DateAdd("d", 1, Null))
' expect: TrueTrueTrueTrueTrueTrue
' Counts are checked before the text.
x = Mid(Null, 0) : Print "Mid start " & Err.Number : Err.Clear
x = Right(Null, -1) : Print "Right count " & Err.Number : Err.Clear
' expect: Mid start 5
' expect: Right count 5
' A compare mode other than binary (0) or text (1): 5.
x = InStr(2, "abcd", "abcd", 10) : Print "InStr " & Err.Number : Err.Clear
x = InStrRev("abcd", "b", -1, 2) : Print "InStrRev " & Err.Number : Err.Clear
x = Split("a,b", ",", -1, 2) : Print "Split " & Err.Number : Err.Clear
x = Replace("xx", "x", "y", 1, 1, 8) : Print "Replace " & Err.Number : Err.Clear
Print InStr(1, "ABC", "b", 1) & InStr(1, "ABC", "b", 0) & InStrRev("abcabc", "B", -1, 1) & Replace("aA", "a", "x", 1, -1, 1)
' expect: InStr 5
' expect: InStrRev 5
' expect: Split 5
' expect: Replace 5
' expect: 205xx
' A conversion function called as a statement: 458, after its own errors.
Call CByte(1) : Print "Call CByte " & Err.Number : Err.Clear
Call CInt(1) : Print "Call CInt " & Err.Number : Err.Clear
CLng 1 : Print "CLng " & Err.Number : Err.Clear
Call CDbl("x") : Print "Call CDbl text " & Err.Number : Err.Clear
Call Abs(-4) : Print "Call Abs " & Err.Number : Err.Clear
' expect: Call CByte 458
' expect: Call CInt 458
' expect: CLng 458
' expect: Call CDbl text 13
' expect: Call Abs 0
