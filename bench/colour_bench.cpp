// The code view's colour on a 40,000-line declarations section: setting the text with the
// highlighter against setting it without, in the same run, and the first paint after each.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/tovrik_colour_bench

#include "gui/views/codetext.h"
#include "gui/views/vbhighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString declarations(int lines)
{
    QString s;
    for (int i = 0; i < lines; ++i) {
        switch (i % 4) {
        case 0: s += QStringLiteral("Public Const C%1 As Long = &H%1& ' 定数\n").arg(i); break;
        case 1: s += QStringLiteral("Private Declare Function F%1 Lib \"k32\" (ByVal n As Long) As Long\n").arg(i); break;
        case 2: s += QStringLiteral("Dim s%1 As String * 20: Rem 作業域\n").arg(i); break;
        default: s += QStringLiteral("#If Win32 Then\n"); break;
        }
    }
    return s;
}

/// Milliseconds to set the text and paint the first screen, the best of a few runs.
double measure(const QString &text, bool colour)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        tovrik::CodeText edit;
        edit.resize(1000, 700);
        edit.setFirstLine(1);
        if (colour)
            new tovrik::VbHighlighter(edit.document());
        edit.show();
        QElapsedTimer clock;
        clock.start();
        edit.setPlainText(text);
        edit.grab(); // the first paint
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = declarations(40000);
    const double plain = measure(text, false);
    const double coloured = measure(text, true);
    std::printf("40000 lines, set text and first paint: plain %.1f ms, coloured %.1f ms, "
                "ratio %.2f, colour's own share %.1f ms\n",
                plain, coloured, coloured / plain, coloured - plain);
    return 0;
}
