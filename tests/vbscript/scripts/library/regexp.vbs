' RegExp: Pattern, IgnoreCase, Global, Multiline, Test, Replace and Execute with its
' Matches, Match and SubMatches.
Dim re, ms, m, s, n
Set re = New RegExp
Print TypeName(re) & " [" & re.Pattern & "] " & re.IgnoreCase & " " & re.Global & " " & re.Multiline
' expect: IRegExp2 [] False False False
re.Pattern = "a+"
Print re.Test(" aabaaa") & " " & re.Test("bbb")
' expect: True False
Set ms = re.Execute(" aabaaa")
Print TypeName(ms) & " " & ms.Count & " " & ms(0) & " " & ms.Item(0).FirstIndex & " " & ms(0).Length & " " & ms(0).SubMatches.Count & " " & TypeName(ms(0))
' expect: IMatchCollection2 1 aa 1 2 0 IMatch2
re.Global = True
Set ms = re.Execute(" aabaaa")
Print ms.Count & " " & ms(1).Value & " " & ms(1).FirstIndex
' expect: 2 aaa 4
For Each m In ms
  Print "match " & m.Value & " at " & m.FirstIndex
Next
' expect: match aa at 1
' expect: match aaa at 4
' Groups that took no part are Empty.
re.Pattern = "(a|b)+|(c)"
re.Global = False
Set m = re.Execute("aa")(0)
Print m.SubMatches.Count & " " & m.SubMatches(0) & " " & TypeName(m.SubMatches(1)) & " " & TypeName(m.SubMatches.Item(0)) & " " & TypeName(m.SubMatches)
' expect: 2 a Empty String ISubMatches
n = 0
For Each s In m.SubMatches
  n = n + 1
Next
Print n
' expect: 2
' Replace with $1 … $99, $&, $`, $' and $$; a reference to no group stays.
re.Pattern = "X(\d+)Y(\d+)"
re.Global = True
Print re.Replace("X1Y2 X30Y40", "G1 X$1 Y$2 ($&) [$$] $3")
' expect: G1 X1 Y2 (X1Y2) [$] $3 G1 X30 Y40 (X30Y40) [$] $3
Print re.Replace("aX1Y2b", "<$`|$'>")
' expect: a<a|b>b
re.Global = False
Print re.Replace("X1Y2 X3Y4", "#")
' expect: # X3Y4
re.Pattern = "(\$(\d))"
re.Global = True
Print re.Replace("$1,$2", "$$1-$1$2")
' expect: $1-$11,$1-$22
re.Pattern = "\d+"
Print re.Replace("a1b22", True) & " " & re.Replace("a1b22", 6)
' expect: a-1b-1 a6b6
' An empty pattern matches between every character.
re.Pattern = ""
Print re.Replace("xxx", "y") & " " & re.Execute("test").Count
' expect: yxyxyxy 5
' IgnoreCase folds Latin and Cyrillic letters.
re.Pattern = "ab"
re.IgnoreCase = True
Print re.Replace("AB ab Ab", "-")
' expect: - - -
Dim privet
privet = ChrW(&H43F) & ChrW(&H440) & ChrW(&H438) & ChrW(&H432) & ChrW(&H435) & ChrW(&H442)
re.Pattern = privet
Print re.Test(UCase(privet) & "!")
' expect: True
re.IgnoreCase = False
Print re.Test(UCase(privet) & "!")
' expect: False
' ^ and $ at every line with Multiline, only at the ends of the text without; "."
' stops at a line end.
re.Pattern = "^\w+$"
re.Multiline = True
Print re.Execute("one" & vbCrLf & "two" & vbLf & "three").Count
' expect: 3
re.Multiline = False
Print re.Execute("one" & vbLf & "two").Count & " " & re.Test("abc" & vbLf) & " " & re.Test("abc")
' expect: 0 False True
re.Pattern = "a.c"
Print re.Test("a" & vbLf & "c") & " " & re.Test("a" & vbCr & "c") & " " & re.Test("a-c")
' expect: False False True
' JScript's own escapes and classes.
re.Pattern = "^\u0041\x42[\u0430-\u044F]+$"
Print re.Test("AB" & privet) & " " & re.Test("AB" & UCase(privet))
' expect: True False
re.Pattern = "[^]"
Print re.Execute("a" & vbLf & "b").Count
' expect: 3
re.Pattern = "a[]"
Print re.Test("a")
' expect: False
re.Pattern = "\v\t\q"
Print re.Test(vbVerticalTab & vbTab & "q")
' expect: True
re.Pattern = "x{2}|\{|a{,2}"
Print re.Replace("xx{x a{,2}", "_")
' expect: __x _
' "[[:digit:]]" is a class of "[", ":", "d", … followed by "]", as in JScript.
re.Pattern = "[[:digit:]]"
Print re.Test("d]") & " " & re.Test("5")
' expect: True False
' A G-code line taken apart.
re.Pattern = "([GMXYZFS])(-?\d+(\.\d+)?)"
Set ms = re.Execute("G1 X-12.5 Y3 F1500")
For Each m In ms
  Print m.SubMatches(0) & "=" & m.SubMatches(1) & " [" & m.SubMatches(2) & "]"
Next
' expect: G=1 []
' expect: X=-12.5 [.5]
' expect: Y=3 []
' expect: F=1500 []
' A user's class named RegExp is the user's.
Class Other
  Public Name
End Class
Set re = New Other
re.Name = "mine"
Print re.Name
' expect: mine
