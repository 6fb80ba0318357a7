/*
 * Sends a listing to a text file, a PDF file or the printer, or into a preview dialog. Both entry
 * points turn down a second run while state.ListingBusy is set, build a fetcher over a SourceCache
 * of the path, and pass run, device and host to PrintListing, which does the listing itself.
 * Printer and preview share paintListing, so they cannot drift apart. The host keeps a cancel box
 * on screen and lets events through while the run goes; the preview uses a plain one instead.
 */
#include "gui/frame/guilisting.h"

#include "core/files/safefile.h"
#include "core/listing/pagemetrics.h"
#include "core/listing/pagelayout.h"
#include "core/listing/sourcecache.h"
#include "core/listing/textdevice.h"
#include "core/listing/textencoding.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "gui/app/printermetrics.h"
#include "gui/app/savedialog.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "gui/dialogs/abort.h"
#include "gui/dialogs/filenameinputbox.h"
#include "gui/listing/printsurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tovrik {
namespace {

/// The cancel box and the event loop while a run goes.
class GuiHost : public ListingHost
{
public:
    GuiHost(ProgramState &state, QWidget *parent) : m_state(state), m_parent(parent) {}
    // Covers a run left early, for example by an exception: the cursor and the box still go. After
    // a regular endRun this finds both cleared and does nothing.
    ~GuiHost() override { endRun(); }

    void beginRun(std::size_t items) override
    {
        // Deleted on close, the box can vanish in the middle of a run; the QPointer then turns
        // null, which is why later uses test it first.
        m_box = new Abort(m_state, items, m_parent);
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->show();
        // Busy, yet the cancel button can still be clicked.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_cursor = true;
        m_sincePump.start();
        // Gives the new box a chance to appear before the first item takes up the thread.
        QApplication::processEvents();
    }
    void endRun() override
    {
        // Qt stacks override cursors, so each set needs exactly one restore. The flag keeps a
        // second endRun from popping a cursor that belongs to someone else.
        if (m_cursor)
            QApplication::restoreOverrideCursor();
        m_cursor = false;
        // Not close(): that would count as the cancel button.
        if (m_box) {
            m_box->hide();
            // Destruction waits until control is back in the event loop, so the box is not torn
            // down under an event still being handled.
            m_box->deleteLater();
        }
        m_box = nullptr;
    }
    void pumpEvents() override
    {
        // Often enough for the button to react at once, seldom enough to cost nothing.
        if (m_sincePump.isValid() && m_sincePump.elapsed() < 15)
            return;
        // A call 10 ms after the last pump returns above, one at 15 ms gets here. The timer
        // restarts after the events are handled, so the time they took does not count towards the
        // next wait.
        QApplication::processEvents();
        m_sincePump.restart();
    }
    void showProgress(std::string_view label, bool keep, std::size_t done) override
    {
        if (!m_box)
            return;
        const QString text = fromCp932(label);
        // With keep set the box gets a null text and just the new count.
        m_box->showProgress(keep ? nullptr : &text, done);
    }

private:
    ProgramState &m_state;
    QWidget *m_parent;
    QPointer<Abort> m_box;
    bool m_cursor = false;
    QElapsedTimer m_sincePump;
};

// Shared by the text-file prompt and the PDF branch, so a refused name gives the same message in
// both.
void refuseOutput(Reporter &reporter, const std::string &name)
{
    reporter.showMessage({sameFileText(name), kErrorMessageTitle, MessageIcon::Exclamation});
}

class GuiSavePrompt : public SavePrompt
{
public:
    GuiSavePrompt(ProgramState &state, Reporter &reporter, QWidget *parent)
        : m_state(state), m_reporter(reporter), m_parent(parent)
    {
    }
    std::string askFileName() override { return PromptFileName(m_state, kSavePrompt, m_parent); }
    bool confirmOverwrite(const std::string &name) override
    {
        // The question belongs over whatever window is in front, such as the cancel box; the frame
        // is the fallback when no window of the program is active.
        QWidget *parent = QApplication::activeWindow() ? QApplication::activeWindow() : m_parent;
        QMessageBox box(QMessageBox::Question, QString::fromUtf8(kOverwriteTitle),
                        QString::fromUtf8(overwriteQuestion(fromNativePath(name).toStdString())),
                        QMessageBox::Yes | QMessageBox::No, parent);
        // Anything but Yes counts as a refusal to overwrite.
        return box.exec() == QMessageBox::Yes;
    }
    void refuseName(const std::string &name) override { refuseOutput(m_reporter, name); }

private:
    ProgramState &m_state;
    Reporter &m_reporter;
    QWidget *m_parent;
};

/// A run of the listing style as it is now, on page, titled after path.
ListingRun listingRun(ProgramState &state, const PrinterMetrics &page, const std::string &path)
{
    // Callers differ in page alone: the stored printer metrics for a text file, measured ones for
    // the printer and the preview, computed ones for a PDF.
    ListingRun run{state.options, page, state.ListingBusy, state.ListingCancel,
                   state.listingStyle};
    run.titleUtf8 = displayPath(path);
    run.encoding = state.procTable.encoding;
    return run;
}

/// The pages of a run on printer: paper and every page of the preview are painted here.
ListingOutcome paintListing(ProgramState &state, const std::vector<std::string> &items,
                            ListingMode mode, const std::string &path, const SourceFetcher &fetch,
                            QPrinter &printer, ListingHost &host, Reporter &reporter)
{
    const int points = state.options.UseFontSize;
    // The page is measured with the same style and point size that the surface is given below.
    // Change them together, or lines are laid out for one font and painted in another.
    const PrinterMetrics page = measurePrinter(state.listingStyle, points);
    const ListingRun run = listingRun(state, page, path);
    PrintSurface surface(printer);
    surface.setStyle(state.listingStyle, points);
    PagedDevice device(page, state.options, surface);
    device.setEncoding(state.procTable.encoding);
    return PrintListing(run, items, mode, fetch, device, host, reporter);
}

} // namespace

ListingOutcome printListing(Workspace &workspace, const std::vector<std::string> &items,
                            ListingMode mode, const std::string &path, const QString &pdfPath,
                            const ListingPlaces &places)
{
    ProgramState &state = workspace.state();
    // The host pumps events during a run, so a menu can ask for another listing before the first
    // has returned. It is turned away before a box or file is made.
    if (state.ListingBusy)
        return {ListingStatus::Busy, 0, 0};
    Reporter &reporter = workspace.reporter();
    QWidget *parent = workspace.frameWindow();
    SourceCache source(path);
    const SourceFetcher fetch = listingFetcher(source, reporter, places);
    GuiHost host(state, parent);
    // The device is chosen once, when the run starts.
    if (state.options.OutputDev) {
        const ListingRun run = listingRun(state, state.printer, path);
        GuiSavePrompt prompt(state, reporter, parent);
        TextFileDevice file(prompt);
        // An empty path means the items are text with no source file behind them, as when a result
        // list is printed.
        if (!path.empty())
            file.setReadFiles({path});
        // Sits between the run and the file, turning the source's encoding into the one chosen in
        // the listing style.
        ReencodingDevice device(file, state.procTable.encoding, state.listingStyle.textEncoding);
        return PrintListing(run, items, mode, fetch, device, host, reporter);
    }
    QString file = pdfPath;
    // A given pdfPath wins even when a printer is installed; the dialog comes up only with
    // neither.
    if (file.isEmpty() && !havePrinter()) {
        file = askSaveFileName(parent, QStringLiteral("PDF ファイルに印刷"),
                               listingStart(state, QStringLiteral("listing.pdf")),
                               QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty())
            return {ListingStatus::Cancelled, 0, 0};
        rememberListingFolder(state, toNativePath(file));
    }
    // Checked before the surface is made, because writing the PDF over the source would destroy
    // the file being listed.
    if (!file.isEmpty() && !path.empty() && isFileAmong(toNativePath(file), {path})) {
        refuseOutput(reporter, toNativePath(file));
        return {ListingStatus::Cancelled, 0, 0};
    }
    if (!file.isEmpty()) {
        // Like paper: the pages of a cancelled run are kept.
        const int points = state.options.UseFontSize;
        const PrinterMetrics page = listingPageMetrics(state.listingStyle, points);
        const ListingRun run = listingRun(state, page, path);
        PdfFileSurface surface(toNativePath(file), true);
        surface.setStyle(state.listingStyle, points);
        PagedDevice device(page, state.options, surface);
        device.setEncoding(state.procTable.encoding);
        return PrintListing(run, items, mode, fetch, device, host, reporter);
    }
    // Reached with a printer installed and no PDF file named.
    QPrinter printer(QPrinter::HighResolution);
    return paintListing(state, items, mode, path, fetch, printer, host, reporter);
}

ListingOutcome previewListing(Workspace &workspace, const std::vector<std::string> &items,
                              ListingMode mode, const std::string &path,
                              const ListingPlaces &places)
{
    ProgramState &state = workspace.state();
    if (state.ListingBusy)
        return {ListingStatus::Busy, 0, 0};
    Reporter &reporter = workspace.reporter();
    // Lives outside the painting slot, so one cache serves every repaint of the dialog.
    SourceCache source(path);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, workspace.frameWindow());
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // What the caller gets if the dialog closes without having painted; otherwise the last
    // painting decides.
    ListingOutcome outcome{ListingStatus::Cancelled, 0, 0};
    bool painted = false;
    // The slot captures locals by reference, which holds because exec() below returns before they
    // go out of scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) {
                         // The dialog paints again at each change of its page setup: what
                         // the first painting had to say is not said again each time.
                         HeldMessages again;
                         Reporter &said = painted ? static_cast<Reporter &>(again) : reporter;
                         const SourceFetcher fetch = listingFetcher(source, said, places);
                         // Quiet: a cancel box inside the dialog's painting would only flicker.
                         ListingHost quiet;
                         outcome = paintListing(state, items, mode, path, fetch, *target, quiet,
                                                said);
                         painted = true;
                     });
    dialog.exec();
    return outcome;
}

} // namespace tovrik
