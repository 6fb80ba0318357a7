// tovrik-list-pdf: tovrik-list's listing --pdf, with Qt's PDF output. tovrik-list itself
// links no Qt, so that its other commands start fast; it runs this program for --pdf.

#include "cli/lister.h"
#include "gui/app/fonts.h"
#include "gui/listing/printsurface.h"

#include <QGuiApplication>

#include <iostream>
#include <malloc.h>

namespace {

void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "tovrik-list-pdf: " << message.toStdString() << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's PDF writer builds every page in memory and frees it after; by default the top of
    // the heap is then handed back to the system and faulted in afresh, thousands of times
    // in a long listing. Kept (up to this much), it serves page after page.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    qInstallMessageHandler(quietQt);
    // Never a window: the offscreen platform needs no display.
    int qtArgc = 3;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char *qtArgv[] = {argv[0], platform, offscreen, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    tovrik::registerFontSubstitutions();

    tovrik::ListerEnv env;
    env.pdf = [](const std::string &path, const tovrik::ListingStyle &style,
                 int fontPoints) -> std::unique_ptr<tovrik::PageSurface> {
        // An incomplete listing never replaces the file of that name.
        auto surface = std::make_unique<tovrik::PdfFileSurface>(path, false);
        surface->setStyle(style, fontPoints);
        return surface;
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = tovrik::runLister(args, std::cout, std::cerr, env);
    if (!std::cout.flush() && status == 0)
        status = 1;
    return status;
}
