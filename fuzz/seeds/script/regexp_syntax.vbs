Set re = New RegExp
re.IgnoreCase = True
re.Multiline = True
re.Global = True
On Error Resume Next
For Each p In Array("[^]", "[]", "a{,2}", "\u0410\x41\v\c", "\", "(?<=a)", "(*FAIL)", "a**", "a*+", "[[:alpha:]]", "\Q.\E", "$", "^", "", "\b\B", "(?:)", "[\d-z]", "\k<x>", "a{2,1}")
  re.Pattern = p
  x = re.Replace("ab" & vbCrLf & "cd", "[$`$'$&$1$99$$]")
  Set m = re.Execute("a" & Chr(200) & vbLf)
  For Each i In m
    y = i.FirstIndex & i.Length & i.Value & i.SubMatches.Count
  Next
Next
