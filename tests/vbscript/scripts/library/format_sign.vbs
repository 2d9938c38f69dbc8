' A negative value that rounds to zero keeps its sign in the Format functions.
Print FormatNumber(-0.001, 2) & " " & FormatNumber(-0.004) & " " & FormatNumber(-0.4, 0)
' expect: -0.00 -0.00 -0
Print FormatCurrency(-0.001) & " " & FormatCurrency(-0.001, 2, , 0) & " " & FormatPercent(-0.00001)
' expect: ($0.00) -$0.00 -0.00%
Print FormatNumber(-0.001, 2, , -1) & " " & FormatNumber(0, 2) & " " & FormatNumber(-0.005, 2)
' expect: (0.00) 0.00 -0.01
