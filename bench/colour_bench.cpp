// The code view's colour on a 40,000-line declarations section: setting the text with the
// highlighter against setting it without, in the same run, and the first paint after each;
// then how long the rest of the lines take to get their colour in slices, and the longest
// slice.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/tovrik_colour_bench

#include "gui/views/codetext.h"
#include "gui/views/vbhighlighter.h"

#include <QApplication>
#include <QCoreApplication>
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

struct Timing
{
    double firstScreen = 1e9; ///< setPlainText and the first paint
    double settled = 1e9;     ///< until the last line has its colour, events served meanwhile
    double longestWait = 0;   ///< the longest the event loop was held once shown
};

/// The best of a few runs.
Timing measure(const QString &text, bool colour)
{
    Timing best;
    for (int run = 0; run < 5; ++run) {
        tovrik::CodeText edit;
        edit.resize(1000, 700);
        edit.setFirstLine(1);
        tovrik::VbHighlighter *highlighter =
            colour ? new tovrik::VbHighlighter(edit.document()) : nullptr;
        edit.show();
        QElapsedTimer clock;
        clock.start();
        edit.setPlainText(text);
        edit.grab(); // the first paint
        const double shown = clock.nsecsElapsed() / 1e6;
        double wait = 0;
        while (highlighter && !highlighter->settled()) {
            const qint64 before = clock.nsecsElapsed();
            QCoreApplication::processEvents();
            wait = std::max(wait, (clock.nsecsElapsed() - before) / 1e6);
        }
        best.firstScreen = std::min(best.firstScreen, shown);
        best.settled = std::min(best.settled, clock.nsecsElapsed() / 1e6);
        best.longestWait = run == 0 ? wait : std::min(best.longestWait, wait);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = declarations(40000);
    const Timing plain = measure(text, false);
    const Timing coloured = measure(text, true);
    std::printf("40000 lines, set text and first paint: plain %.1f ms, coloured %.1f ms, "
                "ratio %.2f, colour's own share %.1f ms\n",
                plain.firstScreen, coloured.firstScreen, coloured.firstScreen / plain.firstScreen,
                coloured.firstScreen - plain.firstScreen);
    std::printf("every line coloured after %.1f ms (ratio %.2f to plain's first paint), "
                "the longest slice holding events %.1f ms\n",
                coloured.settled, coloured.settled / plain.firstScreen, coloured.longestWait);
    return 0;
}
