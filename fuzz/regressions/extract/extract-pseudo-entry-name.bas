Sub <(x)
    y = 1
End Sub
Sub [Select]()
End Sub
