// tovrik-list-pdf: tovrik-list's listing --pdf, with Qt's PDF output. tovrik-list itself
// links no Qt, so that its other commands start fast; it runs this program for --pdf.

#include "cli/lister.h"
#include "gui/app/fonts.h"
#include "gui/listing/printsurface.h"

#include <QGuiApplication>

#include <dlfcn.h>

#include <iostream>

// Qt's PDF writer deflates every page at zlib's default level, and that was most of a
// listing's time; the fastest level makes the file about a quarter larger and the listing
// a sixth faster. This definition stands in for zlib's in the whole program.
extern "C" int deflateInit_(void *stream, int level, const char *version, int streamSize)
{
    using Init = int (*)(void *, int, const char *, int);
    using Init2 = int (*)(void *, int, int, int, int, int, const char *, int);
    static const auto init2 = reinterpret_cast<Init2>(::dlsym(RTLD_NEXT, "deflateInit2_"));
    if (init2) {
        constexpr int kBestSpeed = 1, kDeflated = 8, kWindowBits = 15, kMemLevel = 8;
        constexpr int kDefaultStrategy = 0;
        return init2(stream, kBestSpeed, kDeflated, kWindowBits, kMemLevel, kDefaultStrategy,
                     version, streamSize);
    }
    static const auto init = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "deflateInit_"));
    constexpr int kStreamError = -2;
    return init ? init(stream, level, version, streamSize) : kStreamError;
}

namespace {

void quietQt(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "tovrik-list-pdf: " << message.toStdString() << '\n';
}

} // namespace

int main(int argc, char **argv)
{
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
