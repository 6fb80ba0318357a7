Attribute VB_Name = "modUtil"
'----------------------------------------------------------
' 共通ルーチン
'----------------------------------------------------------
Option Explicit

Public Declare Function GetTickCount Lib "kernel32" () As Long

Public Const APP_TITLE = "在庫管理"
Public Const MAX_ITEMS = 100

' 起動時の処理
Sub Main()
    frmMain.Show
End Sub

' 全角の空白も取り除く Trim
Public Function TrimAll(ByVal s As String) As String
    Dim r As String
    r = s
    Do While Left$(r, 1) = " " Or Left$(r, 1) = "　"
        r = Mid$(r, 2)
    Loop
    Do While Right$(r, 1) = " " Or Right$(r, 1) = "　"
        r = Left$(r, Len(r) - 1)
    Loop
    TrimAll = r
End Function

' 経過時間（ミリ秒）
Public Function Elapsed(ByVal since As Long) As Long
    Elapsed = GetTickCount() - since
End Function
