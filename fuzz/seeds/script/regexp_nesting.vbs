Set re = New RegExp
On Error Resume Next
re.Pattern = String(400, "(") & "a" & String(400, ")")
x = re.Test("a")
re.Pattern = String(200, "(?:") & "a" & String(200, ")*")
x = re.Test(String(100, "a") & "b")
re.Pattern = "((ab){1000}){1000}"
x = re.Test("ab")
re.Pattern = "[" & String(5000, "a") & "]{65535}"
x = re.Test("a")
re.Pattern = "(?=(?=(?=(?=a)))).*\1\2\9(?!x)"
x = re.Test("aaa")
