' Date functions in the fixed style: month/day/year.
Dim d
d = DateSerial(2024, 2, 29)
Print d & " " & Year(d) & " " & Month(d) & " " & Day(d) & " " & Weekday(d)
' expect: 2/29/2024 2024 2 29 5
Print DateAdd("m", 1, #1/31/2026#) & " " & DateDiff("d", #1/1/2026#, #3/1/2026#)
' expect: 2/28/2026 59
Print TimeSerial(13, 5, 0) & " " & Hour(#1:30:15 PM#) & " " & Minute(#1:30:15 PM#) & " " & Second(#1:30:15 PM#)
' expect: 1:05:00 PM 13 30 15
Print MonthName(3) & " " & MonthName(3, True) & " " & WeekdayName(1) & " " & FormatDateTime(d, vbLongDate)
' expect: March Mar Sunday Thursday, February 29, 2024
Print IsDate("12/20/2026") & " " & IsDate("nonsense") & " " & TypeName(Now) & " " & (Timer >= 0)
' expect: True False Date True
