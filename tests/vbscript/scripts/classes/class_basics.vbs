' Classes with fields, methods, properties, a default member, Initialize and
' Terminate, Me, and private members.
Class Counter
  Private count_
  Public Name
  Private Sub Class_Initialize()
    count_ = 0
    Name = "c"
  End Sub
  Private Sub Class_Terminate()
    Print "terminated " & Name
  End Sub
  Public Sub Add(n)
    count_ = count_ + n
  End Sub
  Public Default Property Get Value()
    Value = count_
  End Property
  Public Property Let Value(v)
    count_ = v
  End Property
  Public Function Twice()
    Twice = Me.Value * 2
  End Function
End Class
Dim c
Set c = New Counter
c.Add 5
c.Add 2
Print c.Value & " " & c & " " & c.Twice() & " " & TypeName(c)
' expect: 7 7 14 Counter
c.Value = 10
Print c.Value
' expect: 10
c.Name = "gone"
Set c = Nothing
' expect: terminated gone
On Error Resume Next
Set c = New Counter
c.count_ = 1
Print Err.Number
' expect: 438
Set c = Nothing
' expect: terminated c
