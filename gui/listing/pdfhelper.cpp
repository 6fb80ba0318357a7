// tovrik-list-pdf: tovrik-list's listing --pdf, with Qt's PDF output. tovrik-list itself
// links no Qt, so that its other commands start fast; it runs this program for --pdf.

#include "cli/lister.h"
#include "core/listing/safefile.h"
#include "core/text/errors.h"
#include "gui/app/fonts.h"
#include "gui/app/printermetrics.h"
#include "gui/listing/printsurface.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryFile>

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

/// The PDF is made in a scratch file and then given the name, so an old file of that name
/// stays whole until the new one is complete.
class PdfFileSurface : public tovrik::PageSurface
{
public:
    explicit PdfFileSurface(std::string target)
        : m_target(std::move(target)), m_printer(QPrinter::HighResolution), m_pages(m_printer)
    {
    }
    int begin() override
    {
        if (!m_scratch.open())
            return tovrik::errorFromErrno(errno);
        tovrik::setUpPdfPrinter(m_printer, m_scratch.fileName());
        return m_pages.begin();
    }
    int newPage() override { return m_pages.newPage(); }
    int drawText(double y, std::string_view text) override { return m_pages.drawText(y, text); }
    int end() override
    {
        if (const int e = m_pages.end())
            return e;
        const int fd = ::open(QFile::encodeName(m_scratch.fileName()).constData(),
                              O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return tovrik::errorFromErrno(errno);
        const int e = tovrik::replaceFileFrom(m_target, fd);
        ::close(fd);
        return e;
    }
    /// An incomplete listing never replaces the file of that name.
    void abort() override { m_pages.end(); }

private:
    std::string m_target;
    QTemporaryFile m_scratch;
    QPrinter m_printer;
    tovrik::PrintSurface m_pages;
};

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
    env.pdf = [](const std::string &path) -> std::unique_ptr<tovrik::PageSurface> {
        return std::make_unique<PdfFileSurface>(path);
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = tovrik::runLister(args, std::cout, std::cerr, env);
    if (!std::cout.flush() && status == 0)
        status = 1;
    return status;
}
