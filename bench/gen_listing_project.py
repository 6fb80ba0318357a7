#!/usr/bin/env python3
"""Writes a small VB project for the README's listing pictures: three hand-made members (a
module with #If twins, banners between procedures, commented-out code, tabs and Japanese
comments; a form; a class with an event and a procedure of the same name) and, from
gen_index_project.py, a few generated ones. CP932, CR LF. Usage: gen_listing_project.py DIR"""
import os
import subprocess
import sys

MODULE = """Attribute VB_Name = "modPrint"
' ============================================================
' 帳票印刷モジュール
'   請求書と納品書をプリンタに出す
' ============================================================
Option Explicit

Private Const MAX_LINES = 40\t' 1ページの行数
Public gPrinterName As String\t' 既定のプリンタ名

'------------------------------------------------------------
' 見出し: 表題と日付、罫線
'------------------------------------------------------------

Public Sub PrintHeader(ByVal title As String)
\tDim i As Integer\t' カウンタ
\tPrinter.FontSize = 12
\tPrinter.Print title; Tab(40); Format$(Now, "yyyy/mm/dd hh:nn")
\tFor i = 1 To 80
\t\tPrinter.Print "-";
\tNext i
\tPrinter.Print
End Sub

#If DEBUG_BUILD Then
Public Function PageWidth() As Long
\t' 試験では A3 の幅で組む
\tPageWidth = 16840
End Function
#Else
Public Function PageWidth() As Long
\tPageWidth = 11906\t' A4 の幅 (twip)
End Function
#End If

' 古い版: もう呼ばない
'Public Sub OldPrint()
'    Printer.EndDoc
'End Sub

Public Sub PrintInvoice(ByVal customer As String, ByVal amount As Currency)
\tDim msg As String
\tIf amount <= 0 Then
\t\tMsgBox "金額が正しくありません: " & CStr(amount), vbExclamation, "請求書"
\t\tExit Sub
\tEnd If
\tmsg = "ご請求金額 " & Format$(amount, "#,##0") & " 円 (消費税 " & Format$(amount * 0.1, "#,##0") & " 円を含む) お支払期限は " & Format$(DateAdd("m", 1, Date), "yyyy年m月d日") & " です"
\tCall PrintHeader("請求書 - " & customer & " 様")
\tPrinter.Print msg
\tRem 最後に改ページして送る
\tPrinter.EndDoc
End Sub

Public Sub PrintDelivery(ByVal customer As String)
\tCall PrintHeader("納品書 - " & customer & " 様")
\tPrinter.EndDoc
End Sub
' ---- modPrint ここまで ----
"""

FORM = """VERSION 5.00
Begin VB.Form frmInvoice
   Caption         =   "請求書の発行"
   ClientHeight    =   3195
   ClientWidth     =   4680
   Begin VB.CommandButton cmdPrint
      Caption         =   "印刷"
      Height          =   495
      Left            =   120
      TabIndex        =   1
      Top             =   2520
      Width           =   1215
   End
   Begin VB.TextBox txtCustomer
      Height          =   375
      Left            =   120
      TabIndex        =   0
      Top             =   240
      Width           =   4335
   End
End
Attribute VB_Name = "frmInvoice"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub cmdPrint_Click()
\tIf Len(txtCustomer.Text) = 0 Then
\t\tMsgBox "お客様名を入れてください", vbInformation
\t\tExit Sub
\tEnd If
\tCall PrintInvoice(txtCustomer.Text, 12800)
End Sub

Private Sub Form_Load()
\ttxtCustomer.Text = ""\t' 前回の名前は残さない
End Sub
"""

CLASS = """VERSION 1.0 CLASS
BEGIN
  MultiUse = -1  'True
END
Attribute VB_Name = "clsCustomer"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_Exposed = False
Option Explicit

Private m_Name As String

' 名前が変わったときに知らせる
Public Event Changed(ByVal newName As String)

Public Property Get Name() As String
Attribute Name.VB_UserMemId = 0
\tName = m_Name
End Property

Public Property Let Name(ByVal value As String)
\tm_Name = value
\tRaiseEvent Changed(value)
End Property

Friend Sub Changed(ByVal newName As String)
\t' 同じ名前のイベントとは別のプロシージャ
\tDebug.Print "変更: "; newName
End Sub
"""


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp932"))


out = sys.argv[1]
os.makedirs(out, exist_ok=True)
write(os.path.join(out, "modPrint.bas"), MODULE)
write(os.path.join(out, "frmInvoice.frm"), FORM)
write(os.path.join(out, "clsCustomer.cls"), CLASS)
generated = os.path.join(out, "gen")
subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "gen_index_project.py"),
                generated, "3", "240"], check=True)
vbp = ["Type=Exe", "Form=frmInvoice.frm", "Module=modPrint; modPrint.bas",
       "Class=clsCustomer; clsCustomer.cls", "Form=gen\\frm0.frm",
       "Class=cls1; gen\\cls1.cls", "Module=mod2; gen\\mod2.bas", 'Title="請求書発行"',
       'Name="Seikyu"']
write(os.path.join(out, "Seikyu.vbp"), "\n".join(vbp) + "\n")
