' RegExp errors: what JScript refuses is a syntax error, and a pattern that would
' search for ever stops with "Out of stack space" instead of hanging.
Dim re, x
Set re = New RegExp
Sub Try(pattern, subject)
  On Error Resume Next
  re.Pattern = pattern
  x = re.Test(subject)
  Print Left(pattern, 20) & " " & Err.Number & " " & Err.Description
  Err.Clear
End Sub
Try "(?<=a)b", "ab"
Try "(?<name>a)", "a"
Try "(?>a)", "a"
Try "(*ACCEPT)a", "a"
Try "a*+", "aa"
Try "a{2}{3}", "aa"
Try "[abc", "a"
Try "(abc", "a"
Try "abc)", "a"
Try "[z-a]", "a"
Try "*a", "a"
Try "a\", "a"
' expect: (?<=a)b 5017 Syntax error in regular expression
' expect: (?<name>a) 5017 Syntax error in regular expression
' expect: (?>a) 5017 Syntax error in regular expression
' expect: (*ACCEPT)a 5018 Unexpected quantifier
' expect: a*+ 5018 Unexpected quantifier
' expect: a{2}{3} 5018 Unexpected quantifier
' expect: [abc 5019 Expected ']' in regular expression
' expect: (abc 5020 Expected ')' in regular expression
' expect: abc) 5017 Syntax error in regular expression
' expect: [z-a] 5021 Invalid range in character set
' expect: *a 5018 Unexpected quantifier
' expect: a\ 5017 Syntax error in regular expression
Try String(300, "(") & "a" & String(300, ")"), "a"
' expect: (((((((((((((((((((( 5017 Syntax error in regular expression
' Catastrophic backtracking ends in an error.
Try "(a|aa)+$", String(60, "a") & "b"
Try "(a?){30}a{30}", String(30, "a")
' expect: (a|aa)+$ 28 Out of stack space
' expect: (a?){30}a{30} 28 Out of stack space
' The object stays usable afterwards.
re.Pattern = "b+"
Print re.Replace("abbbc", "-") & " " & Err.Number
' expect: a-c 0
