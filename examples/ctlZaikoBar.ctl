VERSION 5.00
Begin VB.UserControl ctlZaikoBar 
   ClientHeight    =   375
   ClientLeft      =   0
   ClientTop       =   0
   ClientWidth     =   3000
   ScaleHeight     =   375
   ScaleWidth      =   3000
   Begin VB.Shape shpBar 
      BackColor       =   &H0000C000&
      BackStyle       =   1  '不透明
      Height          =   375
      Left            =   0
      Top             =   0
      Width           =   1500
   End
   Begin VB.Label lblZaiko 
      Alignment       =   2  '中央揃え
      BackStyle       =   0  '透明
      Caption         =   "50%"
      Height          =   255
      Left            =   0
      Top             =   60
      Width           =   3000
   End
End
Attribute VB_Name = "ctlZaikoBar"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_PredeclaredId = False
Attribute VB_Exposed = False
'----------------------------------------------------------
' 在庫バー
'   在庫数と上限から、在庫の割合を棒で表示する。
'----------------------------------------------------------
Option Explicit

Private mZaiko As Long        ' 在庫数
Private mJogen As Long        ' 上限

Public Event Kireta()         ' 在庫切れ

Public Property Get Zaiko() As Long
    Zaiko = mZaiko
End Property

Public Property Let Zaiko(ByVal Value As Long)
    mZaiko = Value
    If mZaiko <= 0 Then RaiseEvent Kireta
    PropertyChanged "Zaiko"
    Hyoji
End Property

Public Property Get Jogen() As Long
    Jogen = mJogen
End Property

Public Property Let Jogen(ByVal Value As Long)
    mJogen = Value
    PropertyChanged "Jogen"
    Hyoji
End Property

'
' 割合を棒と文字で表示する
'
Private Sub Hyoji()
    Dim wariai As Double
    If mJogen > 0 Then wariai = mZaiko / mJogen
    If wariai > 1 Then wariai = 1
    shpBar.Width = ScaleWidth * wariai
    lblZaiko.Caption = Format$(wariai, "0%")
End Sub

Private Sub UserControl_InitProperties()
    mJogen = 100
End Sub

Private Sub UserControl_ReadProperties(PropBag As PropertyBag)
    mZaiko = PropBag.ReadProperty("Zaiko", 0)
    mJogen = PropBag.ReadProperty("Jogen", 100)
End Sub

Private Sub UserControl_WriteProperties(PropBag As PropertyBag)
    PropBag.WriteProperty "Zaiko", mZaiko, 0
    PropBag.WriteProperty "Jogen", mJogen, 100
End Sub

Private Sub UserControl_Resize()
    lblZaiko.Width = ScaleWidth
    Hyoji
End Sub
