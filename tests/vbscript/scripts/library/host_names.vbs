' Stop, GetRef, Escape, Unescape and the MsgBox constants.
Stop
Print "Stop does nothing"
' expect: Stop does nothing
Function Scale(x)
  Scale = x * 2
End Function
Sub Bump(ByRef n)
  n = n + 1
End Sub
Dim f, b, m
Set f = GetRef("Scale")
Print f(21) & " " & TypeName(f) & " " & IsObject(f)
' expect: 42 Object True
Set b = GetRef("bump")
m = 1
b m
Call b(m)
Print m
' expect: 3
On Error Resume Next
Set f = GetRef("NoSuchProcedure")
Print "GetRef " & Err.Number
On Error GoTo 0
' expect: GetRef 5
Print Escape("a b+c/d_e.f-g*h@i") & " " & Escape("50% <x>") & " " & Escape(ChrW(&H410))
' expect: a%20b+c/d_e.f-g*h@i 50%25%20%3Cx%3E %u0410
Print Unescape("a%20b%3c") & " " & (Unescape("%u0410") = ChrW(&H410)) & " " & Unescape("%zz%4") & " " & Unescape("%u4E2D")
' expect: a b< True %zz%4 ?
Print Unescape(Escape("G1 X10 ; ok?")) & " " & IsNull(Escape(Null))
' expect: G1 X10 ; ok? True
Print vbMsgBoxHelpButton & " " & vbMsgBoxSetForeground & " " & vbMsgBoxRight & " " & vbMsgBoxRtlReading & " " & TypeName(vbMsgBoxHelpButton)
' expect: 16384 65536 524288 1048576 Long
