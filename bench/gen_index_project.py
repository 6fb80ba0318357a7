#!/usr/bin/env python3
"""Writes a generated VB project for the index benchmark: MEMBERS members of about LINES
lines in all (CP932, CR LF), with a .vbp naming them. Usage: gen_index_project.py DIR
[MEMBERS] [LINES]"""
import os
import sys

out = sys.argv[1]
members = int(sys.argv[2]) if len(sys.argv) > 2 else 500
total = int(sys.argv[3]) if len(sys.argv) > 3 else 500000
per = total // members
os.makedirs(out, exist_ok=True)
vbp = ["Type=Exe"]


def procedure(m, p):
    return [
        f"Public Function Calc{m}_{p}(ByVal a As Long, ByVal b As Long) As Long",
        "    Dim i As Long, s As String",
        "    ' 合計を求める: a と b",
        f"    For i = 1 To a",
        f"        s = s & \"値\" & CStr(i)",
        f"        Calc{m}_{p} = Calc{m}_{p} + Helper{(m + 1) % members}(i, b) * gCount{m}",
        "    Next i",
        "    If Len(s) > 100 Then _",
        "        s = Left$(s, 10)",
        "End Function",
        "",
    ]


for m in range(members):
    kind = m % 10
    if kind == 0:
        name, ext, head = f"frm{m}", "frm", [
            "VERSION 5.00", f"Begin VB.Form frm{m}", '   Caption = "画面"',
            "   Begin VB.CommandButton cmdOK", '      Caption = "OK"', "   End", "End",
            f'Attribute VB_Name = "frm{m}"']
        vbp.append(f"Form={name}.{ext}")
    elif kind == 1:
        name, ext, head = f"cls{m}", "cls", [
            "VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1", "END", f'Attribute VB_Name = "cls{m}"']
        vbp.append(f"Class={name}; {name}.{ext}")
    else:
        name, ext, head = f"mod{m}", "bas", [f'Attribute VB_Name = "mod{m}"']
        vbp.append(f"Module={name}; {name}.{ext}")
    lines = head + ["Option Explicit", f"Public gCount{m} As Long", f"Private Const LIMIT{m} = 10", ""]
    lines += [f"Public Function Helper{m}(ByVal x As Long, ByVal y As Long) As Long",
              f"    Helper{m} = x + y + LIMIT{m}", "End Function", ""]
    p = 0
    while len(lines) < per:
        lines += procedure(m, p)
        p += 1
    with open(os.path.join(out, f"{name}.{ext}"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
with open(os.path.join(out, "Bench.vbp"), "wb") as f:
    f.write(("\r\n".join(vbp) + "\r\n").encode("cp932"))
