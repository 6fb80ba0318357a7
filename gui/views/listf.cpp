/*
 * Shows the sections of one source file as a list and turns the user's actions on it into signals;
 * opening, printing and previewing are left to whoever is connected. fill and sortEntries bring
 * m_entries up to date and then rebuild the rows from it, so row i stands for m_entries[i], which
 * the methods reading the selection rely on. Reference counts are kept as item data beside each
 * line's text, drawn by a delegate in a strip on the left, and asked for again whenever the rows
 * are rebuilt. When memory runs out while rows are replaced, the window is emptied so that rows
 * and entries cannot disagree.
 */
#include "gui/views/listf.h"

#include "core/project/filekinds.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/sjistext.h"
#include "core/listing/listing.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/memoryguard.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "ui_listf.h"

#include <QAction>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace tovrik {

namespace {
/// Item data: the entry's reference count as the column shows it.
constexpr int kCountRole = Qt::UserRole + 1;
} // namespace

/// The reference-count column: the count right-aligned in a strip before each line, the
/// line as ever after it. The items keep their text, which the rest of the program reads.
class CountColumn : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// 0 hides the column.
    void setWidth(int pixels) { m_width = pixels; }
    int width() const { return m_width; }

    // Splits the item's rectangle: the count goes into the left strip, and the base class paints
    // the line in what remains. With m_width 48 and an item starting at x = 0, the strip covers 0
    // to 39, the gap 40 to 47, and the line starts at 48. The base class draws the selection
    // inside the narrowed rectangle, which keeps it off the strip.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (m_width <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem rest = option;
        rest.rect.setLeft(option.rect.left() + m_width);
        const QRect strip(option.rect.left(), option.rect.top(), m_width - kGap,
                          option.rect.height());
        painter->save();
        // Set off from the line, yet as readable as it; the strip is never highlighted.
        const QColor ink = option.palette.color(QPalette::Text);
        const QColor paper = option.palette.color(QPalette::Base);
        // Two parts text colour to one part background in each channel: black on white gives (2 *
        // 0 + 255) / 3 = 85, a dark grey. Both come from the palette, so the count follows a dark
        // colour scheme too.
        painter->setPen(QColor((2 * ink.red() + paper.red()) / 3,
                               (2 * ink.green() + paper.green()) / 3,
                               (2 * ink.blue() + paper.blue()) / 3));
        painter->setFont(option.font);
        painter->drawText(strip, Qt::AlignRight | Qt::AlignVCenter,
                          index.data(kCountRole).toString());
        // Pen and font go back before the line is drawn, as the same painter serves the items
        // after this one.
        painter->restore();
        QStyledItemDelegate::paint(painter, rest, index);
    }

    // Widens the item by the column, so that the end of a long line can still be scrolled to after
    // paint has moved it right.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(m_width, 0);
    }

    // Free pixels between count and line: refreshReferenceCounts adds them to the text's width,
    // and paint takes them off the strip again.
    static constexpr int kGap = 8;

private:
    // Strip and gap together, in pixels; 0 while no counts are shown.
    int m_width = 0;
};

ListF::ListF(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ListF>()), m_workspace(workspace)
{
    m_ui->setupUi(this);
    setFont(defaultDisplayFont());
    m_ui->List1->setFont(optionFont(m_workspace.state()));
    giveGlyphsRoom(m_ui->List1);
    // The list is made the delegate's parent because setItemDelegate does not take ownership; it
    // is deleted along with the list.
    m_countColumn = new CountColumn(m_ui->List1);
    m_ui->List1->setItemDelegate(m_countColumn);

    connect(m_ui->Cmd_CodeDisp, &QPushButton::clicked, this, &ListF::openCurrentEntry);
    connect(m_ui->List1, &QListWidget::itemDoubleClicked, this, &ListF::openCurrentEntry);
    // Return and the keypad's Enter are different keys to Qt, so each gets a shortcut. The widget
    // context limits them to when the list itself has the focus, leaving Enter on the buttons
    // alone.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_ui->List1);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, &ListF::openCurrentEntry);
    }
    m_ui->List1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->List1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const std::vector<std::string> names = currentNames();
        if (names.empty())
            return;
        const std::string &name = names.front();
        QMenu menu(this);
        menu.addAction(QStringLiteral("参照元(&R)"));
        QAction *callees = menu.addAction(QStringLiteral("呼出先(&C)"));
        // exec returns null when the menu is dismissed, and then nothing is asked for. Otherwise
        // the comparison below yields false for the first action and true for the second.
        QAction *chosen = menu.exec(m_ui->List1->viewport()->mapToGlobal(at));
        if (chosen)
            emit referencesRequested(m_path, name, chosen == callees);
    });
    connect(m_ui->Cmd_Close, &QPushButton::clicked, this, [this] {
        if (!m_workspace.state().ListingBusy)
            closeOwnWindow(*this);
    });
    connect(m_ui->Cmd_Print, &QPushButton::clicked, this, [this] {
        std::string text;
        if (runWithMemoryGuard(m_workspace.reporter(), [&] { text = listPrintText(); }))
            emit listPrintRequested(text);
    });
    connect(m_ui->Cmd_SelPrint, &QPushButton::clicked, this, [this] {
        std::vector<std::string> names;
        ListingPlaces places;
        // Names and places are gathered under one guard, so a failure in either sends no request
        // with only half of the pair.
        if (!runWithMemoryGuard(m_workspace.reporter(), [&] {
                names = selectedNames();
                places = selectedPlaces(names.size());
            }))
            return;
        if (!names.empty())
            emit procedurePrintRequested(m_path, names, places);
    });
    // Each print button offers the preview of what it prints.
    for (const auto &[button, listItself] :
         {std::pair{m_ui->Cmd_Print, true}, std::pair{m_ui->Cmd_SelPrint, false}}) {
        auto *action = new QAction(QStringLiteral("印刷プレビュー"), button);
        action->setObjectName(QStringLiteral("Act_Preview"));
        button->addAction(action);
        button->setContextMenuPolicy(Qt::ActionsContextMenu);
        // The init-capture copies the flag under a new name because C++17 does not let a lambda
        // capture a structured binding directly.
        connect(action, &QAction::triggered, this, [this, list = listItself] { preview(list); });
    }
}

// Numbers each selected entry among the entries of the whole table, since a name alone does not
// tell same-named sections apart. It walks the rows in the same order as selectedNames, so
// occurrences[i] belongs to names[i]; a change to the row test in one must be made in the other.
ListingPlaces ListF::selectedPlaces(std::size_t selected) const
{
    ListingPlaces places;
    std::vector<std::string> all;
    for (const ProcEntry &e : m_entries)
        all.emplace_back(e.Name);
    const std::vector<std::size_t> occurrences = entryOccurrences(all);
    for (int i = 0; i < m_ui->List1->count(); ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (m_ui->List1->item(i)->isSelected() && row < occurrences.size())
            places.occurrences.push_back(occurrences[row]);
    }
    // selected is the size of the list selectedNames returned; equal to the table's size, it means
    // that no entry was left out.
    places.whole = selected == m_entries.size();
    return places;
}

void ListF::preview(bool listItself)
{
    std::vector<std::string> names;
    ListingPlaces places;
    std::string text;
    if (!runWithMemoryGuard(m_workspace.reporter(), [&] {
            if (!listItself) {
                names = selectedNames();
                places = selectedPlaces(names.size());
            }
            // Names are still empty here in two cases: the list itself was asked for, or nothing
            // is selected. Both lead to the list's own text, and the same test after the guard
            // picks the matching signal.
            if (names.empty())
                text = listPrintText();
        }))
        return;
    if (names.empty())
        emit listPreviewRequested(text);
    else
        emit procedurePreviewRequested(m_path, names, places);
}

// Defaulted here and not in the header, because deleting m_ui needs the complete Ui::ListF, which
// the header only forward-declares.
ListF::~ListF() = default;

void ListF::fill(const std::string &path, const ProcTable &entries, std::int32_t lines,
                 std::int32_t comments)
{
    const bool filled = runWithMemoryGuard(m_workspace.reporter(), [&] {
        // Made aside first: a table too large leaves nothing half taken.
        ProcTable copy = entries;
        std::string caption = ListCaption(displayPath(path), lines, comments);
        QStringList shown = displayLines(copy);
        // The window's state changes from here on. m_path and m_entries must be set before
        // showLines, which hands both to the reference counter and compares its answer with the
        // new rows.
        m_path = path;
        m_entries = std::move(copy);
        m_caption = std::move(caption);
        setWindowTitle(QString::fromStdString(m_caption));
        showLines(shown);
    });
    if (!filled)
        clearEntries();
}

// Works on the table passed in rather than on m_entries, so that fill can format its copy while
// the window still holds the old entries. The lines keep the table's order, one per entry.
QStringList ListF::displayLines(const ProcTable &entries) const
{
    const OptionSettings &o = m_workspace.state().options;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    for (const ProcEntry &e : entries)
        lines << fromCp932(ProcDisplayLine(e, entries.kindWidth, o));
    return lines;
}

void ListF::showLines(const QStringList &lines)
{
    // Painting is held back while the rows are replaced and counted, so the list does not show
    // itself empty or without counts in between. If memory runs out midway, clearEntries turns it
    // on again.
    m_ui->List1->setUpdatesEnabled(false);
    m_ui->List1->clear();
    m_ui->List1->addItems(lines);
    refreshReferenceCounts();
    m_ui->List1->setUpdatesEnabled(true);
}

void ListF::setReferenceCounter(ReferenceCounter counter)
{
    m_counter = std::move(counter);
    refreshReferenceCounts();
}

// Asks the counter for one text per row, stores each in its item and sizes the column to the
// widest. With no counter, no path or an answer of the wrong length, the stored texts become empty
// and the width 0, which hides the column. If "0000+" measures 40 pixels and no count is wider,
// the width is 40 + 8 = 48.
void ListF::refreshReferenceCounts()
{
    QListWidget *list = m_ui->List1;
    QStringList counts;
    if (m_counter && !m_path.empty())
        counts = m_counter(m_path, m_entries);
    if (counts.size() != list->count())
        counts.clear(); // counted for other entries: none rather than wrong ones
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        const QString count = counts.isEmpty() ? QString() : counts[i];
        list->item(i)->setData(kCountRole, count);
        widest = std::max(widest, metrics.horizontalAdvance(count));
    }
    // At least room for four digits, so that the column does not jump as counts grow.
    const int width = counts.isEmpty()
                          ? 0
                          : std::max(widest, metrics.horizontalAdvance(QStringLiteral("0000+")))
                                + CountColumn::kGap;
    // A new layout touches every item, so it is done only when the width differs; changed counts
    // alone need just the repaint below.
    if (width != m_countColumn->width()) {
        m_countColumn->setWidth(width);
        list->doItemsLayout(); // the size hints changed with it
    }
    list->viewport()->update();
}

QString ListF::referenceCount(int row) const
{
    // item returns null for a row outside the list, which gives an empty text here.
    const QListWidgetItem *item = m_ui->List1->item(row);
    return item && m_countColumn->width() > 0 ? item->data(kCountRole).toString() : QString();
}

void ListF::clearEntries()
{
    m_ui->List1->clear();
    // showLines may have been broken off after switching updates off; without this line the list
    // would stay frozen when filled again.
    m_ui->List1->setUpdatesEnabled(true);
    m_path.clear();
    m_entries.clear();
    m_caption.clear();
    setWindowTitle(QString());
}

// Sorts m_entries in place and rebuilds the rows from it, keeping row and entry numbers the same.
// A failure can leave the table sorted under rows still in the old order, so the window is emptied
// then.
void ListF::sortEntries()
{
    const bool sorted = runWithMemoryGuard(m_workspace.reporter(), [this] {
        SortProcTable(m_entries);
        AlignKinds(m_entries);
        showLines(displayLines(m_entries));
    });
    if (!sorted)
        clearEntries();
}

void ListF::openCurrentEntry()
{
    ProgramState &state = m_workspace.state();
    if (state.ListingBusy)
        return;
    if (m_path.empty()) {
        reportNoFileSelected(m_workspace.reporter());
        return;
    }
    // currentRow is -1 when no row is current; the upper bound guards the use of the row as an
    // entry index.
    const int row = m_ui->List1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size())
        return;
    // Every name is sent along, not just the current one, and row then serves as the index into
    // them.
    std::vector<std::string> names;
    const bool named = runWithMemoryGuard(m_workspace.reporter(), [&] {
        names.reserve(m_entries.size());
        for (const ProcEntry &e : m_entries)
            names.emplace_back(e.Name);
    });
    if (named)
        emit openRequested(m_path, names, row);
}

std::string ListF::listPrintText() const
{
    return listPrintItem(m_caption, m_entries);
}

// Names are copied untrimmed, as the table holds them, unlike in currentNames. The result is empty
// when nothing is selected, which the callers test for.
std::vector<std::string> ListF::selectedNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_ui->List1->count(); ++i) {
        if (m_ui->List1->item(i)->isSelected() && static_cast<std::size_t>(i) < m_entries.size())
            names.emplace_back(m_entries[static_cast<std::size_t>(i)].Name);
    }
    return names;
}

std::vector<std::string> ListF::currentNames() const
{
    const int row = m_ui->List1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size())
        return {};
    return {std::string(Trim(m_entries[static_cast<std::size_t>(row)].Name))};
}

void ListF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void ListF::layoutControls()
{
    if (isMinimizedAround(*this))
        return;
    const int w = width();
    const int h = height();
    // The buttons keep their height at the bottom and the list takes the rest. In a window no
    // higher than a button nothing is left, and the list keeps its last geometry.
    const int listHeight = h - m_ui->Cmd_Close->height();
    if (listHeight > 0)
        m_ui->List1->setGeometry(0, 0, w, listHeight);
    if (w > 0) {
        int left = 0;
        for (QPushButton *b :
             {m_ui->Cmd_SelPrint, m_ui->Cmd_Print, m_ui->Cmd_CodeDisp, m_ui->Cmd_Close}) {
            // Four equal columns by integer division: a width of 403 gives buttons 100 wide at 0,
            // 100, 200 and 300, with 3 pixels unused on the right.
            b->setGeometry(left, h - b->height(), w / 4, b->height());
            left += w / 4;
        }
    }
}

} // namespace tovrik
