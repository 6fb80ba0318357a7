VERSION 5.00
Begin VB.Form frmMain 
   Caption         =   "在庫管理"
   ClientHeight    =   3600
   ClientWidth     =   5400
   BeginProperty Font 
      Name            =   "ＭＳ Ｐゴシック"
      Size            =   9
      Charset         =   128
   EndProperty
   Begin VB.CommandButton cmdSearch 
      Caption         =   "検索(&S)"
      Height          =   375
      Left            =   3960
      Top             =   120
      Width           =   1215
   End
   Begin VB.TextBox txtCode 
      Height          =   375
      Left            =   1200
      Top             =   120
      Width           =   2535
   End
   Begin VB.ListBox lstItems 
      Height          =   2400
      Left            =   120
      Top             =   720
      Width           =   5055
   End
   Begin VB.Label lblCode 
      Caption         =   "商品コード"
      Height          =   255
      Left            =   120
      Top             =   180
      Width           =   975
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
'----------------------------------------------------------
' 在庫管理 メインフォーム
'   商品コードで在庫を検索し、一覧に表示する。
'----------------------------------------------------------
Option Explicit

Private mCounter As clsCounter      ' 検索回数
Private mItems(100) As String       ' 表示中の商品

'
' フォームの初期化
'
Private Sub Form_Load()
    Set mCounter = New clsCounter
    txtCode.Text = ""
    LoadItems
End Sub

' 検索ボタン
Private Sub cmdSearch_Click()
    Dim code As String
    code = Trim$(txtCode.Text)
    If code = "" Then
        MsgBox "商品コードを入力してください。", vbExclamation, "在庫管理"
        Exit Sub
    End If
    mCounter.Add
    ShowItem FindItem(code)
End Sub

' 一覧の読み込み（表示用の見本データ）
Private Sub LoadItems()
    Dim i As Integer
    lstItems.Clear
    For i = 1 To 10
        mItems(i) = Format$(i, "0000") & "  見本商品 " & i
        lstItems.AddItem mItems(i)
    Next i
End Sub

' 商品コードから一覧の位置を求める（見つからなければ 0）
Private Function FindItem(ByVal code As String) As Integer
    Dim i As Integer
    For i = 1 To 10
        If Left$(mItems(i), 4) = code Then
            FindItem = i
            Exit Function
        End If
    Next i
End Function

Private Sub ShowItem(ByVal index As Integer)
    If index = 0 Then
        MsgBox "該当する商品がありません。", vbInformation, "在庫管理"
    Else
        lstItems.ListIndex = index - 1
    End If
End Sub

Private Sub Form_Unload(Cancel As Integer)
    Set mCounter = Nothing
End Sub
