' Numbers become text in the exponent form below 1E-4, as "%G" with 15 significant
' digits does: CStr, "&" and the host's text of a value alike.
Print CStr(1E-5) & " " & CStr(0.0001) & " " & CStr(0.00012345) & " " & CStr(-0.00005)
' expect: 1E-05 0.0001 0.00012345 -5E-05
Print "G4 P" & 0.00004 & " " & 0.001 / 100 & " " & 1.5 * 0.00001
' expect: G4 P4E-05 1E-05 1.5E-05
Print CStr(1 / 30000) & " " & CStr(5.6789E-11) & " " & CStr(0.0000999999999999999999)
' expect: 3.33333333333333E-05 5.6789E-11 0.0001
Print CStr(CSng(0.00001)) & " " & CStr(CSng(0.0001)) & " " & CStr(CDbl("0.00002"))
' expect: 1E-05 0.0001 2E-05
Print CStr(1E-300 * 1E-300)
' expect: 0
