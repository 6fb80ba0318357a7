#pragma once
// The text both writers draw: a listing's pages of VB code with Japanese comments and
// strings, 66 lines a page, the same bytes on every run.

#include <stdio.h>

enum { kLinesPerPage = 66, kSectionPages = 3 };

/* Line line of page page, UTF-8, into buffer. */
static inline void pageLine(char *buffer, size_t size, int page, int line)
{
    static const char *const kLines[] = {
        "    Dim rs As Recordset ' 受注テーブルを開く",
        "    Set rs = db.OpenRecordset(\"SELECT * FROM 受注 WHERE 番号 = \" & n)",
        "    If rs.EOF Then MsgBox \"該当する受注はありません。\", vbExclamation: Exit Sub",
        "    txt顧客名.Text = rs!顧客名 & \"\"",
        "    For i = 0 To UBound(明細) - 1: 合計 = 合計 + 明細(i).金額: Next i",
        "    lbl合計.Caption = Format$(合計, \"#,##0\") ' 表示と計算",
        "    Call 在庫を更新(rs!商品コード, -rs!数量)",
        "End Sub",
    };
    snprintf(buffer, size, "%6d %s", page * kLinesPerPage + line + 1,
             kLines[(page * 7 + line) % (sizeof kLines / sizeof kLines[0])]);
}
