// (b) of the PDF writer choice: Qt's PDF writer as the listing uses it, then the outline
// and title appended by core/listing/pdfoutline. qt_listing PAGES OUT.pdf [--no-outline]
#include "pagetext.h"

#include "core/listing/pdfoutline.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Qt is shown only the program name, so it does not try to interpret PAGES or OUT.pdf. It
    // keeps a reference to this count, which must live as long as app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 3000;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("qt.pdf");
    const bool outline = !(argc > 3 && std::strcmp(argv[3], "--no-outline") == 0);
    tovrik::PdfOutline o;
    o.title = "販売管理.vbp";
    {
        // The block ends the painter and then the writer, in reverse order of declaration, so the
        // PDF is complete on disk before the outline is appended.
        QPdfWriter writer(out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        QPainter painter(&writer);
        QFont font(QStringLiteral("IPAGothic"));
        font.setPointSizeF(9);
        painter.setFont(font);
        // At 1200 dots per inch a point is 1200 / 72, about 16.67 units.
        const double unitsPerPoint = writer.resolution() / 72.0;
        char text[256];
        for (int page = 0; page < pages; ++page) {
            // The writer already starts on its first page, so a new one is needed only between
            // pages.
            if (page > 0)
                writer.newPage();
            if (page % kSectionPages == 0) {
                // Page 0 adds a form first, so back() below always has an entry. Page 30 adds form
                // 1, then procedure 10 under it.
                if (page % (kSectionPages * 10) == 0)
                    o.bookmarks.push_back({"frm受注" + std::to_string(page / (kSectionPages * 10)) + ".frm",
                                           page, 28.35, false, {}});
                o.bookmarks.back().children.push_back(
                    {"cmd登録" + std::to_string(page / kSectionPages) + "_Click", page, 28.35,
                     false, {}});
            }
            for (int line = 0; line < kLinesPerPage; ++line) {
                pageLine(text, sizeof text, page, line);
                painter.drawText(QPointF(0, (line * 11.25 + 9) * unitsPerPoint),
                                 QString::fromUtf8(text));
            }
        }
    }
    if (!outline)
        return 0;
    // As the listing will: appended to its scratch file before that gets its name.
    const auto start = std::chrono::steady_clock::now();
    // Opened for reading as well as writing, on the file Qt has just closed.
    const int fd = ::open(out.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    const tovrik::PdfOutlineResult r = tovrik::appendPdfOutline(fd, o);
    ::close(fd);
    std::cerr << "outline step: "
              << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count()
              << " ms\n";
    if (!r)
        std::cerr << "outline: " << r.error << " " << r.reason << "\n";
    // The exit status reflects the outline step: 1 when appending failed, with the reason printed
    // above.
    return r ? 0 : 1;
}
