/*
 * Turns search hits, references and definitions into rows and lists them in a tree widget with the
 * hit marked in its line. The free functions build HitRow values from the project index, reading
 * line texts from the files where the hit does not carry them. HitList::addRows() decodes each row
 * for display and keeps its place in m_places, at the same index as the tree item. Activating a
 * row uses that index to send the place out as a signal.
 */
#include "gui/views/hitlist.h"

#include "core/find/textmatch.h"
#include "core/index/projectindex.h"
#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "gui/app/text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

namespace tovrik {

namespace {

// The order must match the header labels set in the HitList constructor.
enum Column { MemberColumn, ProcedureColumn, LineColumn, TextColumn };
// Start and length of the mark, counted in characters of the displayed text and not in bytes of
// the file.
constexpr int kMarkStartRole = Qt::UserRole + 1;
constexpr int kMarkLengthRole = Qt::UserRole + 2;

/// The text column with its hit on a marked background.
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int start = index.data(kMarkStartRole).toInt();
        const int length = index.data(kMarkLengthRole).toInt();
        // Cells without mark data read as length 0 and are drawn the usual way, as are rows that
        // show a note.
        if (index.column() != TextColumn || length <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        // The style draws the cell without its text first, which gives the background and
        // selection. The mark is painted over that and the text last, so neither hides the other.
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const QRect r = option.rect.adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(option.font);
        // The mark's edges are found by measuring the text before the hit and the hit itself, with
        // the font that draws them below.
        const int x0 = r.left() + metrics.horizontalAdvance(text.left(start));
        const int x1 = x0 + metrics.horizontalAdvance(text.mid(start, length));
        painter->save();
        painter->fillRect(QRect(QPoint(x0, r.top() + 1), QPoint(x1, r.bottom() - 1)),
                          QColor(255, 230, 120));
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.color(QPalette::HighlightedText)
                            : option.palette.color(QPalette::Text));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

/// The texts of the wanted lines of one file (CP932), by line number.
std::map<std::uint32_t, std::string> lineTexts(const std::string &path,
                                               std::vector<std::uint32_t> wanted)
{
    std::map<std::uint32_t, std::string> out;
    std::sort(wanted.begin(), wanted.end());
    const FileBytes bytes = readWholeFile(path);
    // An unreadable file gives an empty map; callers then show the row with an empty text.
    if (!bytes.ok() || wanted.empty())
        return out;
    LineReader reader(bytes.bytes);
    std::uint32_t number = 0;
    auto next = wanted.begin();
    for (Line line; next != wanted.end() && reader.next(line);) {
        ++number;
        if (*next != number)
            continue;
        // The text is copied because the file's bytes are gone when this function returns.
        out.emplace(number, std::string(line.text));
        while (next != wanted.end() && *next == number)
            ++next;
    }
    return out;
}

QString decoded(Encoding encoding, std::string_view bytes)
{
    return QString::fromStdString(decodeToUtf8(encoding, bytes));
}

HitRow makeRow(const ProjectIndex &index, std::uint32_t member, std::uint32_t line,
               std::uint32_t column, std::uint32_t length, DefId procedure, std::string text)
{
    const MemberIndex &m = index.members()[member];
    HitRow row;
    row.encoding = m.encoding;
    row.member = decoded(m.encoding, m.name);
    row.place.path = m.path;
    row.place.line = line;
    row.place.column = column;
    row.place.length = length;
    row.place.text = std::move(text);
    // Without a procedure the name and line keep the defaults of HitRow.
    if (procedure != kNoIndex) {
        const Definition &d = index.definition(procedure);
        row.place.procedure = d.name;
        row.place.procedureLine = d.line;
    }
    return row;
}

} // namespace

// Adds one row per hit, so a line with three hits appears three times, each with its own mark.
// Rows already in the vector stay.
void appendHitRows(const ProjectIndex &index, const TextHit &hit, std::vector<HitRow> &rows)
{
    const MemberIndex &m = index.members()[hit.member];
    for (const LineHit &h : hit.hits) {
        HitRow row;
        row.encoding = hit.encoding;
        // The member's name is its own (VB_Name), in the index's bytes.
        row.member = decoded(m.encoding, m.name);
        row.place.path = m.path;
        row.place.procedure = hit.procedureName;
        row.place.procedureLine = hit.procedureLine;
        row.place.line = hit.line;
        row.place.column = h.column;
        row.place.length = h.length;
        row.place.text = hit.text;
        rows.push_back(std::move(row));
    }
}

std::vector<HitRow> referenceRows(const ProjectIndex &index,
                                  const std::vector<ReferenceHit> &hits, std::uint32_t length)
{
    // Lines are grouped by member so that each file is read once, however many references it has.
    // The rows are still built in the order of hits.
    std::map<std::uint32_t, std::vector<std::uint32_t>> linesOf;
    for (const ReferenceHit &h : hits)
        linesOf[h.member].push_back(h.line);
    std::map<std::uint32_t, std::map<std::uint32_t, std::string>> texts;
    for (auto &[member, lines] : linesOf)
        texts[member] = lineTexts(index.members()[member].path, std::move(lines));
    std::vector<HitRow> rows;
    rows.reserve(hits.size());
    for (const ReferenceHit &h : hits) {
        // Looking up a line that was not found creates an empty string, so the row is kept without
        // its text.
        rows.push_back(makeRow(index, h.member, h.line, h.column, length, h.procedure,
                               texts[h.member][h.line]));
        // Marks references the index could not settle for certain.
        if (h.resolution != Resolution::Resolved)
            rows.back().member += QStringLiteral(" (?)");
    }
    return rows;
}

// The mark covers the name itself, its length taken in bytes as HitRow expects. A note, when
// given, is displayed in place of the line's text, while the place still carries that text.
HitRow definitionRow(const ProjectIndex &index, std::uint32_t id, const QString &note)
{
    const Definition &d = index.definition(id);
    const std::uint32_t member = index.memberOf(id);
    auto texts = lineTexts(index.members()[member].path, {d.line});
    // A procedure opens as itself; a declaration in the section it stands in.
    const DefId procedure = isProcedureKind(d.kind) && d.kind != DefKind::Declare
                                ? id
                                : index.procedureAt(member, d.line);
    HitRow row = makeRow(index, member, d.line, d.column,
                         static_cast<std::uint32_t>(d.name.size()), procedure, texts[d.line]);
    row.note = note;
    return row;
}

HitList::HitList(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName("HitList");
    setRootIsDecorated(false);
    // Equal heights spare the view from measuring each row, which matters with long result lists.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHeaderLabels({QStringLiteral("メンバ"), QStringLiteral("プロシージャ"),
                     QStringLiteral("行"), QStringLiteral("内容")});
    header()->setStretchLastSection(true);
    setColumnWidth(MemberColumn, 110);
    setColumnWidth(ProcedureColumn, 130);
    setColumnWidth(LineColumn, 48);
    setItemDelegateForColumn(TextColumn, new MarkDelegate(this));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { activateCurrent(); });
}

// Appends to the rows present, so results may come in batches; clearRows() starts afresh. Item n
// and m_places[n] must describe the same hit, so the items must not be sorted or removed one by
// one.
void HitList::addRows(const std::vector<HitRow> &rows)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const HitRow &r : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(MemberColumn, r.member);
        item->setText(ProcedureColumn, decoded(r.encoding, r.place.procedure));
        item->setText(LineColumn, QString::number(r.place.line));
        item->setTextAlignment(LineColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (!r.note.isEmpty()) {
            item->setText(TextColumn, r.note);
        } else {
            // Tabs would put the mark off by their width.
            const std::string_view line = r.place.text;
            QString text = decoded(r.encoding, line);
            // A column beyond the line is cut back to its end, since substr() throws otherwise.
            // The mark then has length 0 and is not drawn.
            const std::size_t column = std::min<std::size_t>(r.place.column, line.size());
            // Decoding the part before the hit and the hit separately turns byte positions into
            // character positions. For two CP932 characters of two bytes each before the hit, byte
            // column 4 becomes start 2.
            const auto before = decoded(r.encoding, line.substr(0, column));
            const auto hit = decoded(r.encoding, line.substr(column, r.place.length));
            // One blank replaces one tab, so the positions measured above still fit.
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            item->setText(TextColumn, text);
            item->setData(TextColumn, kMarkStartRole, before.size());
            item->setData(TextColumn, kMarkLengthRole, hit.size());
        }
        items << item;
        m_places.push_back(r.place);
    }
    addTopLevelItems(items);
    // The first row becomes current only when none is, so a later batch does not move the user's
    // choice.
    if (!currentItem() && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

void HitList::clearRows()
{
    // Items and places are emptied together to keep their indexes in step.
    clear();
    m_places.clear();
}

// Lists every row, selected or not, one line each with tabs between the columns. The indentation
// of the source line is trimmed off.
std::string HitList::listingText(const QString &caption) const
{
    QString out = caption + QStringLiteral("\r\n\r\n");
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        out += item->text(MemberColumn) + QLatin1Char('\t') + item->text(ProcedureColumn)
               + QLatin1Char('\t') + item->text(LineColumn) + QLatin1Char('\t')
               + item->text(TextColumn).trimmed() + QStringLiteral("\r\n");
    }
    return toCp932(out);
}

void HitList::activateCurrent()
{
    // The index is -1 without a current item, and then nothing is sent.
    const int row = indexOfTopLevelItem(currentItem());
    if (row >= 0 && static_cast<std::size_t>(row) < m_places.size())
        emit placeRequested(m_places[static_cast<std::size_t>(row)]);
}

void HitList::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter are separate keys in Qt. Both are used up here; other keys
    // keep the list's own behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activateCurrent();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace tovrik
