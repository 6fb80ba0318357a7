/*
 * Shows one section of a source file at a time in a read-only text box, with a combo box of entry
 * names and buttons to print, find and close. Names and text arrive as bytes and go through
 * decoded(), so the current encoding governs the list and the text alike. A choice in the list or
 * a call to selectEntry() ends in LoadEntry(), which reads the section under a cancel box, fills
 * the text box and updates the counts and status line. m_shown remembers the entry whose text is
 * visible, so a cancelled read or a change of encoding can return to it. Printing, finding and
 * definitions are passed on as signals.
 */
#include "gui/views/codesrcf.h"

#include "core/programstate.h"
#include "core/reporter.h"
#include "core/settings/encodingsettings.h"
#include "core/source/proctable.h"
#include "core/source/sectionindex.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/sjistext.h"
#include "core/windowutil.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/memoryguard.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "gui/dialogs/abort.h"
#include "gui/views/codetext.h"
#include "gui/views/vbhighlighter.h"
#include "ui_codesrcf.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>

#include <cmath>

namespace tovrik {

namespace {
// A child widget normally lets its parent show through, so the palette colour has no effect until
// auto fill is switched on.
void paintBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

/// The cancel box of a read that takes more than a moment. Until it shows, the read runs
/// undisturbed; once shown, it is modal, so only its button answers while events are run.
class ReadBox : public ReadProgress
{
public:
    ReadBox(QWidget *parent, QString entry) : m_parent(parent), m_entry(std::move(entry))
    {
        m_clock.start();
    }
    ~ReadBox() override
    {
        if (!m_box)
            return;
        QApplication::restoreOverrideCursor();
        delete m_box.data();
    }
    ReadBox(const ReadBox &) = delete;
    ReadBox &operator=(const ReadBox &) = delete;

    bool keepGoing(std::size_t done, std::size_t total) override
    {
        if (!m_box) {
            // The box stays away while both limits hold. A read at 100 ms and 10 MiB goes on
            // silently, but one at 350 ms shows the box even if little has been read, and so does
            // one that passes 64 MiB early.
            if (m_clock.elapsed() < kQuietMs && done < kQuietBytes)
                return true;
            // Progress is counted in KiB: a total of 3 MiB is given as 3072. showProgress() below
            // must be fed the same unit.
            m_box = new Abort(m_cancel, total / 1024, m_parent);
            m_box->setCaption(QStringLiteral("読込中"));
            m_box->showProgress(&m_entry, done / 1024);
            m_box->setWindowModality(Qt::ApplicationModal);
            m_box->show();
            // Busy, yet the cancel button can still be clicked.
            QApplication::setOverrideCursor(Qt::BusyCursor);
            // Events are run by hand because the read holds the GUI thread; without this the box
            // would neither paint nor take a click. It also means other code can run before this
            // call returns.
            QApplication::processEvents();
            m_clock.restart();
        } else if (m_clock.elapsed() >= 15) {
            // Often enough for the button to react at once, seldom enough to cost nothing.
            m_box->showProgress(nullptr, done / 1024);
            QApplication::processEvents();
            m_clock.restart();
        }
        // m_box is a QPointer, so it turns null if the box is destroyed while events are run. That
        // counts as a cancel, just as the flag does.
        return !m_cancel && m_box;
    }

private:
    static constexpr qint64 kQuietMs = 300;
    static constexpr std::size_t kQuietBytes = std::size_t{64} << 20;

    QWidget *m_parent;
    QString m_entry;
    QElapsedTimer m_clock;
    QPointer<Abort> m_box;
    bool m_cancel = false;
};

} // namespace

// For example, 120 lines with 14 comments give " 120( 14)".
QString countDisplay(std::int32_t lines, std::int32_t comments)
{
    return QStringLiteral(" %1( %2)").arg(lines).arg(comments);
}

// m_occurrences is computed from m_names, not from the parameter, which has been moved from by
// then. This relies on m_names being declared before m_occurrences in the class.
CodeSrcF::CodeSrcF(Workspace &workspace, int slot, const std::string &path,
                   std::vector<std::string> names, const std::string &project, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CodeSrcF>()), m_workspace(workspace),
      m_slot(slot),
      m_path(path), m_project(project), m_names(std::move(names)),
      m_occurrences(entryOccurrences(m_names))
{
    m_ui->setupUi(this);
    // Closing the window destroys it, so code that runs events while holding a pointer to it must
    // check that it still exists, as LoadEntry() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(defaultDisplayFont());
    paintBackground(m_ui->Picture2, QColor(192, 192, 192));
    paintBackground(m_ui->LineRase, Qt::white);
    paintBackground(m_ui->LineDrop, QColor(128, 128, 128));
    paintBackground(m_ui->LineUnder, palette().color(QPalette::WindowText));

    m_ui->Text1->setFont(optionFont(m_workspace.state()));
    // Tab stops every 8 characters, as the classic text box has them.
    m_ui->Text1->setTabStopDistance(
        8 * QFontMetricsF(m_ui->Text1->font()).horizontalAdvance(QLatin1Char(' ')));
    giveGlyphsRoom(m_ui->CboProc);
    // Read-only for the Edit menu too; selectable and with a caret for the find dialog.
    m_ui->Text1->setReadOnly(true);
    m_ui->Text1->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                         Qt::TextSelectableByKeyboard);
    m_ui->Text1->installEventFilter(this);
    // Mouse events of a scrolling text box go to its viewport and key events to the box itself, so
    // eventFilter() has to watch both.
    m_ui->Text1->viewport()->installEventFilter(this);
    m_highlighter = new VbHighlighter(m_ui->Text1->document());
    m_options = loadCodeViewOptions(m_workspace.state().SettingsPath);
    // Set before applyOptions(), which compares it with a fresh lookup. Both are equal here, so
    // the first call finds nothing to read again.
    m_encoding = encodingForFile(m_workspace.state(), m_path, m_project);
    applyOptions(m_options);
    connect(m_ui->Text1, &QPlainTextEdit::cursorPositionChanged, this, [this] { updateStatus(); });
    auto *goTo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+G")), this);
    // Each code window owns a Ctrl+G shortcut. Limiting it to the window's own children lets the
    // one with the focus answer; with a wider context two open windows would make the key
    // ambiguous.
    goTo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(goTo, &QShortcut::activated, this, &CodeSrcF::askForLine);

    setWindowTitle(fromNativePath(m_path));
    {
        // Made whole before the list takes any: most of the memory is spent here, where
        // running out can be caught cleanly.
        QStringList shown;
        shown.reserve(static_cast<qsizetype>(m_names.size()));
        for (const std::string &n : m_names)
            shown << decoded(n);
        // Qt makes the first item added to an empty combo box current. Index -1 takes that back,
        // so the window opens with no entry chosen and nothing loaded.
        QSignalBlocker block(m_ui->CboProc);
        m_ui->CboProc->addItems(shown);
        m_ui->CboProc->setCurrentIndex(-1);
    }
    // A choice in the list loads; text typed into the edit field selects nothing.
    connect(m_ui->CboProc, &QComboBox::activated, this, [this] { LoadEntry(); });
    connect(m_ui->Cmd_Close, &QPushButton::clicked, this, [this] { closeOwnWindow(*this); });
    connect(m_ui->Cmd_Find, &QPushButton::clicked, this, [this] {
        m_ui->Text1->setFocus();
        emit findRequested();
    });
    // The name alone does not settle which section to print when two entries share it, so the
    // occurrence goes along. With no valid choice the button does nothing.
    connect(m_ui->Cmd_Print, &QPushButton::clicked, this, [this] {
        const int i = m_ui->CboProc->currentIndex();
        if (i >= 0 && static_cast<std::size_t>(i) < m_names.size())
            emit printRequested(m_path, m_names[static_cast<std::size_t>(i)],
                                m_occurrences[static_cast<std::size_t>(i)]);
    });
    auto *previewAction = new QAction(QStringLiteral("印刷プレビュー"), m_ui->Cmd_Print);
    previewAction->setObjectName(QStringLiteral("Act_Preview"));
    m_ui->Cmd_Print->addAction(previewAction);
    // With this policy Qt builds the button's right-click menu from the actions added to it, so
    // the preview needs no menu code of its own.
    m_ui->Cmd_Print->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(previewAction, &QAction::triggered, this, &CodeSrcF::preview);
}

void CodeSrcF::preview()
{
    const int i = m_ui->CboProc->currentIndex();
    if (i >= 0 && static_cast<std::size_t>(i) < m_names.size())
        emit previewRequested(m_path, m_names[static_cast<std::size_t>(i)],
                              m_occurrences[static_cast<std::size_t>(i)]);
}

// The slot frees itself: the table's pointer to this window clears as it goes.
CodeSrcF::~CodeSrcF() = default;

// setCurrentIndex() does not emit activated(), which is kept for choices made by the user, so the
// load is started here explicitly. An index outside the list leaves the text alone and returns the
// last status.
SourceStatus CodeSrcF::selectEntry(int i)
{
    {
        QSignalBlocker block(m_ui->CboProc);
        m_ui->CboProc->setCurrentIndex(i);
    }
    return LoadEntry();
}

SourceStatus CodeSrcF::LoadEntry()
{
    // Nothing is read while a listing is running; the caller gets the status of the last finished
    // load.
    if (m_workspace.state().ListingBusy)
        return m_lastStatus;
    const int i = m_ui->CboProc->currentIndex();
    // Typed text that is not an entry selects nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= m_names.size() ||
        m_ui->CboProc->currentText() != m_ui->CboProc->itemText(i))
        return m_lastStatus;

    const std::string &name = m_names[static_cast<std::size_t>(i)];
    // The read may run events, and the window may be closed and deleted meanwhile. After the read
    // no member may be touched until this pointer has been checked.
    const QPointer<CodeSrcF> alive(this);
    SourceText s;
    {
        // The inner scope ends the box and its busy cursor before the result is looked at,
        // whatever the outcome. The box hangs on the main frame rather than on this window, which
        // may go away during the read.
        ReadBox box(m_workspace.frameWindow(), decoded(name));
        s = GetProcSource(name, m_path, m_workspace.reporter(), &box,
                          m_occurrences[static_cast<std::size_t>(i)]);
    }
    if (!alive)
        return SourceStatus::Cancelled;
    if (s.status == SourceStatus::Cancelled) {
        // The window as it was: the entry shown stays chosen.
        QSignalBlocker block(m_ui->CboProc);
        // Nothing but the list has changed so far, so putting back the index is enough. If no text
        // was shown, m_shown is -1 and the list goes back to no choice. m_lastStatus keeps its
        // earlier value.
        m_ui->CboProc->setCurrentIndex(m_shown);
        return s.status;
    }
    m_lastStatus = s.status;
    // Decoding and filling the text box need memory in proportion to the section, so they run
    // under the guard. If it reports failure, the box is cleared below and the load counts as
    // ReadFailed.
    const bool shown = runWithMemoryGuard(m_workspace.reporter(), [&] {
        const QString text = decoded(s.text);
        // The summary of the controls is no run of code: it is coloured as one piece.
        m_highlighter->setWholeObjectDefinition(Trim(name) == kObjectDefinitionName);
        // The first line is set before the text because setPlainText() fires signals that work out
        // the gutter width and the status line from it. In the reverse order they would use the
        // number of the previous section.
        m_ui->Text1->setFirstLine(s.firstLine);
        m_ui->Text1->setPlainText(text);
    });
    if (!shown) {
        m_ui->Text1->clear();
        m_lastStatus = SourceStatus::ReadFailed;
    }
    // After a failed fill no entry counts as shown, so a later cancel or change of encoding does
    // not return to it.
    m_shown = shown ? i : -1;
    // Counts are taken from an Ok read alone; any other status shows zeros.
    const bool counted = s.status == SourceStatus::Ok;
    m_ui->Label3->setText(countDisplay(counted ? s.lineCount : 0, counted ? s.commentCount : 0));
    updateStatus();
    return m_lastStatus;
}

// The new encoding is put in place before the load because decoded() uses it for names and text
// alike. With no entry shown, only the names are relabelled and the last status is returned. A
// read that fails without being cancelled keeps the new encoding.
SourceStatus CodeSrcF::reopenWithEncoding(Encoding encoding)
{
    const Encoding before = m_encoding;
    m_encoding = encoding;
    relabelEntries();
    const SourceStatus s = m_shown >= 0 ? selectEntry(m_shown) : m_lastStatus;
    if (s == SourceStatus::Cancelled) {
        m_encoding = before; // the text shown is still in the old one
        relabelEntries();
    } else {
        // From now on applyOptions() leaves the encoding alone, even if the settings name another
        // one.
        m_encodingChosen = true;
    }
    updateStatus();
    return s;
}

// Also serves the constructor, before the list is filled. The colours are settled first and the
// text is read again last, so a new text is already filled in under the new options.
void CodeSrcF::applyOptions(const CodeViewOptions &options)
{
    const Encoding encoding = encodingForFile(m_workspace.state(), m_path, m_project);
    // The text is read again only if the looked-up encoding differs from the one in use and the
    // user has not picked one for this window.
    const bool reread = !m_encodingChosen && encoding != m_encoding;
    m_options = options;
    m_highlighter->setDark(isDarkPalette(m_ui->Text1->palette()));
    // A null document detaches the highlighter, which is how colouring is switched off. The
    // comparison below avoids colouring the whole text again when the setting has not changed.
    QTextDocument *colourOn = options.colour ? m_ui->Text1->document() : nullptr;
    if (m_highlighter->document() != colourOn) {
        m_highlighter->setDocument(colourOn);
        m_highlighter->rehighlight(); // now, not after the next event
    }
    m_ui->Text1->setColours(codeColours(m_highlighter->dark()));
    m_ui->Text1->setLineNumbersShown(options.lineNumbers);
    if (reread) {
        m_encoding = encoding;
        relabelEntries();
        if (m_shown >= 0)
            selectEntry(m_shown);
    }
    updateStatus();
}

void CodeSrcF::askForLine()
{
    CodeText *text = m_ui->Text1;
    if (text->firstLine() <= 0)
        return; // lines that are not the file's have no number to go to
    auto *ask = new QInputDialog(this);
    ask->setObjectName("GoToLine");
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(QStringLiteral("行へ移動"));
    ask->setLabelText(QStringLiteral("行番号 (%1 - %2):")
                          .arg(text->firstLine())
                          .arg(text->lastFileLine()));
    ask->setInputMode(QInputDialog::IntInput);
    ask->setIntRange(text->firstLine(), text->lastFileLine());
    ask->setIntValue(text->currentFileLine());
    connect(ask, &QInputDialog::intValueSelected, this, [this](int line) {
        m_ui->Text1->goToFileLine(line);
        m_ui->Text1->setFocus();
    });
    // open() returns at once, so the answer arrives through the connection above and the dialog
    // deletes itself when closed. It must therefore live on the heap.
    ask->open();
}

// Runs at every caret move as well as after loads and changes of encoding. A line number of 0
// means the text has no file lines, and that part is left out.
void CodeSrcF::updateStatus()
{
    QString status = QStringLiteral(" 文字コード: %1")
                         .arg(QString::fromUtf8(encodingDisplayName(m_encoding).data(),
                                                static_cast<qsizetype>(
                                                    encodingDisplayName(m_encoding).size())));
    if (const int line = m_ui->Text1->currentFileLine())
        status += QStringLiteral("　　行: %1").arg(line);
    m_ui->LblStatus->setText(status);
}

// Item i of the list belongs to m_names[i], so the raw bytes can be decoded afresh at any time.
// The old labels are not converted, since a wrong encoding may already have lost characters.
void CodeSrcF::relabelEntries()
{
    QComboBox *combo = m_ui->CboProc;
    QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, decoded(m_names[static_cast<std::size_t>(i)]));
    // The edit field shows the chosen entry's name, which LoadEntry compares.
    if (combo->currentIndex() >= 0)
        combo->setEditText(combo->itemText(combo->currentIndex()));
}

// The lengths are passed explicitly, so a zero byte inside the text does not cut it short.
QString CodeSrcF::decoded(std::string_view bytes) const
{
    const std::string utf8 = decodeToUtf8(m_encoding, bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}


// Works once the window sits in an MDI subwindow, whose frame is what gets moved. Before that it
// returns without effect.
void CodeSrcF::placeBySlot()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    QWidget *frame = sub;
    const QSize area = sub->mdiArea()->viewport()->size() * kTwipsPerPixel;
    const QSize own = frame->size() * kTwipsPerPixel;
    const int a = static_cast<int>(std::lround((area.width() - own.width()) / 300.0));
    const int b = static_cast<int>(std::lround((area.height() - own.height()) / 300.0));
    // The smaller of the free widths and heights, in steps of 300 twips, limits the cascade. With
    // 12 steps across and 7 down, slot 9 takes step 9 % 7 = 2 and lands at 601 twips both ways. At
    // least one step is kept, so the modulo never divides by zero.
    int m = a < b ? a : b;
    if (m <= 0)
        m = 1;
    const int twips = (m_slot % m) * 300 + 1;
    frame->move(twipsToPixels(twips), twipsToPixels(twips));
}

void CodeSrcF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void CodeSrcF::layoutControls()
{
    // A minimized window has no useful size to lay out; the controls keep their places until it is
    // restored.
    if (isMinimizedAround(*this))
        return;
    const int w = width();
    const int h = height();
    QWidget *strip = m_ui->Picture2;
    strip->setGeometry(0, 0, w, strip->height());
    for (QWidget *line : {m_ui->LineRase, m_ui->LineDrop, m_ui->LineUnder})
        line->setGeometry(line->x(), line->y(), strip->width(), line->height());

    QLabel *status = m_ui->LblStatus;
    const int statusHeight = status->fontMetrics().height() + 4;
    // What is left between the strip at the top and the status line and buttons at the bottom. If
    // nothing is left, the text box keeps its old height rather than getting a negative one.
    const int textHeight = h - m_ui->Cmd_Close->height() - strip->height() - statusHeight;
    m_ui->Text1->setGeometry(0, strip->height() + 1, w,
                             textHeight > 0 ? textHeight : m_ui->Text1->height());
    status->setGeometry(0, h - m_ui->Cmd_Close->height() - statusHeight, w, statusHeight);
    QPushButton *print = m_ui->Cmd_Print;
    QPushButton *find = m_ui->Cmd_Find;
    QPushButton *closeButton = m_ui->Cmd_Close;
    print->setGeometry(0, h - print->height(), w / 3, print->height());
    find->setGeometry(w / 3, h - find->height(), w / 3, find->height());
    // The last button takes what rounding leaves over: at a width of 100 the others get 33 each
    // and this one 34. It reads their widths, so they must be placed first.
    closeButton->setGeometry(w * 2 / 3, h - closeButton->height(),
                             w - (find->width() + print->width()), closeButton->height());
}

// Follows the choice in the list, and blanks around the name are trimmed off.
std::string CodeSrcF::currentName() const
{
    const int i = m_ui->CboProc->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= m_names.size())
        return {};
    return std::string(Trim(m_names[static_cast<std::size_t>(i)]));
}

std::string CodeSrcF::wordAtCursor() const
{
    const QTextCursor cursor = m_ui->Text1->textCursor();
    const QString line = cursor.block().text();
    const auto isName = [&](qsizetype i) {
        const QChar c = line[i];
        // Anything beyond ASCII counts as part of a name, even characters Qt does not class as
        // letters or digits.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 0x7F;
    };
    // The caret stands between characters, so both directions are searched. In "Call Foo(x)" a
    // caret at 8, right behind Foo, still yields 5 to 8. If neither neighbour belongs to a name,
    // the result is empty.
    qsizetype begin = cursor.positionInBlock();
    qsizetype end = begin;
    while (begin > 0 && isName(begin - 1))
        --begin;
    while (end < line.size() && isName(end))
        ++end;
    if (begin == end)
        return {};
    // A qualifier that is a name itself: "modUtil.Shared".
    qsizetype from = begin;
    // Only a qualifier to the left is taken in. With the caret in "Shared" the result is
    // "modUtil.Shared"; with the caret in "modUtil" the search stops at the dot and gives
    // "modUtil" alone.
    if (from >= 2 && line[from - 1] == QLatin1Char('.') && isName(from - 2)) {
        from -= 1;
        while (from > 0 && isName(from - 1))
            --from;
    }
    return toCp932(line.mid(from, end - from));
}

void CodeSrcF::selectPlace(const std::string &lineText, int offset, int column, int length)
{
    QPlainTextEdit *text = m_ui->Text1;
    const QString wanted = fromCp932(lineText);
    int best = -1;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text() != wanted)
            continue;
        const int n = b.blockNumber();
        // A match above offset is replaced by each later one until a match at or below offset ends
        // the search. With equal lines at 3, 10 and 25, offset 8 selects 10 and offset 30 selects
        // 25.
        if (best < 0 || (best < offset && n > best) || (n >= offset && n < best && best >= offset))
            best = n;
        if (best >= offset)
            break;
    }
    if (best < 0)
        return;
    const QTextBlock block = text->document()->findBlockByNumber(best);
    const std::string_view bytes = lineText;
    // Columns count bytes but the cursor counts characters, so the part before the hit is decoded
    // and measured. In "あ = x" the x is at byte 5 and becomes character 4. Clamping the column
    // keeps substr() from throwing when it lies beyond the line.
    const auto start = fromCp932(bytes.substr(0, std::min<std::size_t>(column, bytes.size()))).size();
    const auto size = fromCp932(bytes.substr(std::min<std::size_t>(column, bytes.size()), length)).size();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + static_cast<int>(start));
    // The first position sets the anchor and this one moves the caret, so the caret ends behind
    // the selected text.
    cursor.setPosition(block.position() + static_cast<int>(start + size), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->centerCursor();
    text->setFocus();
}

// With no name under the caret no signal is sent.
void CodeSrcF::requestDefinition()
{
    const std::string word = wordAtCursor();
    const auto [line, column] = caretPlace();
    if (!word.empty())
        emit definitionRequested(m_path, word, line, column);
}

// The text before the caret is encoded back to the file's encoding and its bytes are counted. In
// CP932 a caret behind "あ" gives column 2, not 1.
std::pair<int, int> CodeSrcF::caretPlace() const
{
    const QTextCursor cursor = m_ui->Text1->textCursor();
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    // The index counts bytes of the file; a character the page lacks came from one byte.
    const std::string bytes = encodeFromUtf8(m_encoding, before.toStdString());
    return {m_ui->Text1->currentFileLine(), static_cast<int>(bytes.size())};
}

bool CodeSrcF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Text1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && (static_cast<QMouseEvent *>(event)->modifiers() & Qt::ControlModifier)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The caret is moved to the place clicked first, since requestDefinition() looks at the
        // caret and not at the mouse. The event is then consumed, so the box does not select the
        // word as well.
        m_ui->Text1->setTextCursor(m_ui->Text1->cursorForPosition(mouse->position().toPoint()));
        requestDefinition();
        return true;
    }
    // A desktop switched between light and dark while the window is open.
    if (watched == m_ui->Text1 && event->type() == QEvent::PaletteChange && m_highlighter) {
        m_highlighter->setDark(isDarkPalette(m_ui->Text1->palette()));
        m_ui->Text1->setColours(codeColours(m_highlighter->dark()));
    }
    if (watched == m_ui->Text1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Typed characters are dropped, Ctrl+C excepted; moving the caret still works.
        if (!key->text().isEmpty() && !key->matches(QKeySequence::Copy))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tovrik
