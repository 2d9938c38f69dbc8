Set re = New RegExp
re.Global = True
On Error Resume Next
re.Pattern = "(a|aa)+$"
x = re.Test(String(80, "a") & "b")
re.Pattern = "(x+x+)+y"
Set m = re.Execute(String(500, "x"))
re.Pattern = "(a?){40}a{40}"
x = re.Replace(String(40, "a"), "$1$2$&")
re.Pattern = "^(\w+\s?)*$"
x = re.Test(String(60, "ab ") & "!")
re.Pattern = "((a*)*)*b"
x = re.Execute(String(2000, "a")).Count
