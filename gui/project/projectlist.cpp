/*
 * Shows a project's members in a tree, grouped under headings, and passes what the user asks for
 * on as signals. load reads the file into m_record, fillTree builds the tree from it, and
 * applyFilter hides what does not match and renews the counts in the headings. Tree items carry an
 * index into m_record.MemberEntries, so record and tree have to be replaced together. Choosing an
 * encoding saves it and then runs the whole load again.
 */
#include "gui/project/projectlist.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "core/reporter.h"
#include "core/settings/encodingsettings.h"
#include "core/text/errors.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/memoryguard.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "ui_projectlist.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace tovrik {

namespace {

// Must list the groups in the order of the enum: fillTree files items by enum value and reads them
// back by position in this array.
constexpr std::array kGroups{MemberGroup::Form, MemberGroup::Module, MemberGroup::Class,
                             MemberGroup::UserControl, MemberGroup::Other};

/// Item data: the member's index in the record; headings have none, but their title.
constexpr int kMemberRole = Qt::UserRole;
// The bare title is kept apart from the item's text, because applyFilter rewrites that text with
// counts.
constexpr int kTitleRole = Qt::UserRole + 1;

/// An encoding action's data: -1 for detection, else the page.
int choiceData(EncodingChoice choice)
{
    return choice ? static_cast<int>(*choice) : -1;
}

} // namespace

MemberGroup memberGroupOf(const MemberEntry &member)
{
    // The comparisons below need the extension in capitals with its dot. .CTL is tested first, so
    // a user control gets its own group whatever kind fileKindOf gives it.
    const std::string extension = FileExtensionOf(member.target);
    if (extension == ".CTL")
        return MemberGroup::UserControl;
    switch (fileKindOf(extension)) {
    case FileKind::Module: return MemberGroup::Module;
    case FileKind::Class: return MemberGroup::Class;
    // The other form-like sources (property pages, designers) are no forms to a reader.
    case FileKind::Form: return extension == ".FRM" ? MemberGroup::Form : MemberGroup::Other;
    default: return MemberGroup::Other;
    }
}

QString memberGroupTitle(MemberGroup group)
{
    switch (group) {
    case MemberGroup::Form: return QStringLiteral("フォーム");
    case MemberGroup::Module: return QStringLiteral("標準モジュール");
    case MemberGroup::Class: return QStringLiteral("クラス モジュール");
    case MemberGroup::UserControl: return QStringLiteral("ユーザー コントロール");
    case MemberGroup::Other: return QStringLiteral("その他");
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new group lacks a title.
    return {};
}

ProjectList::ProjectList(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectList>()), m_workspace(workspace)
{
    m_ui->setupUi(this);
    setFont(defaultDisplayFont());
    QTreeWidget *tree = m_ui->VBFileList;
    giveGlyphsRoom(tree);
    // Long member paths scroll sideways, as they did in a plain list (fitColumn).
    tree->header()->setStretchLastSection(false);
    tree->viewport()->installEventFilter(this);

    connect(m_ui->TxtFilter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Down from the filter goes on into the list, as in a search box.
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), m_ui->TxtFilter);
    // Limited to the filter box having the focus, so that Down inside the list still moves from
    // row to row.
    down->setContext(Qt::WidgetShortcut);
    connect(down, &QShortcut::activated, tree, [tree] { tree->setFocus(); });
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *fromFilter = new QShortcut(QKeySequence(key), m_ui->TxtFilter);
        fromFilter->setContext(Qt::WidgetShortcut);
        connect(fromFilter, &QShortcut::activated, this, &ProjectList::openSelectedMember);
    }

    connect(m_ui->CmdListShow, &QPushButton::clicked, this, &ProjectList::openSelectedMember);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Headings carry no member index; a double click on one is left to the tree, which folds
        // it.
        if (item->data(0, kMemberRole).isValid())
            openSelectedMember();
    });
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), tree);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this, tree] {
            QTreeWidgetItem *item = tree->currentItem();
            if (item && !item->data(0, kMemberRole).isValid())
                item->setExpanded(!item->isExpanded()); // a heading folds
            else
                openSelectedMember();
        });
    }
    // The text is read from m_record at the click, so it belongs to the project loaded last.
    connect(m_ui->CmdProjectData, &QPushButton::clicked, this,
            [this] { emit dataRequested(m_record.ProjectDataText); });
    // The two buttons are the window's design; the project-wide questions sit in its menu.
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *find = new QAction(QStringLiteral("プロジェクト内検索(&J)"), tree);
    find->setObjectName("M_ProjectFind");
    auto *unused = new QAction(QStringLiteral("未使用のプロシージャ(&U)"), tree);
    unused->setObjectName("M_Unused");
    auto *site = new QAction(QStringLiteral("HTML に出力(&H)..."), tree);
    site->setObjectName("M_HtmlSite");

    m_encodingMenu = new QMenu(QStringLiteral("文字コード(&E)"), this);
    m_encodingMenu->setObjectName("M_ProjectEncoding");
    // An action group is exclusive by default: ticking one page clears the tick on the others.
    auto *pages = new QActionGroup(m_encodingMenu);
    const auto addChoice = [&](const QString &text, EncodingChoice choice) {
        QAction *a = m_encodingMenu->addAction(text);
        a->setObjectName(QStringLiteral("M_Encoding_")
                         + QString::fromUtf8(encodingChoiceName(choice).data(),
                                             static_cast<qsizetype>(encodingChoiceName(choice).size())));
        a->setCheckable(true);
        // markEncoding finds the action to tick by this number.
        a->setData(choiceData(choice));
        pages->addAction(a);
        // The choice is captured by value, since the parameter is gone when the action runs.
        // triggered is not emitted by setChecked, so the ticks set in markEncoding do not start
        // another load.
        connect(a, &QAction::triggered, this, [this, choice] { chooseEncoding(choice); });
    };
    addChoice(QStringLiteral("自動"), std::nullopt);
    m_encodingMenu->addSeparator();
    for (const EncodingNames &page : choosableEncodings())
        addChoice(QString::fromUtf8(page.displayName.data(),
                                    static_cast<qsizetype>(page.displayName.size())),
                  page.encoding);
    auto *separator = new QAction(tree);
    separator->setSeparator(true);
    // With the ActionsContextMenu policy the tree's own actions form its context menu, in this
    // order; the encoding menu joins as a submenu through its menuAction.
    tree->addActions({find, unused, site, separator, m_encodingMenu->menuAction()});
    connect(find, &QAction::triggered, this, &ProjectList::findRequested);
    connect(unused, &QAction::triggered, this, &ProjectList::unusedRequested);
    connect(site, &QAction::triggered, this, &ProjectList::siteRequested);
}

ProjectList::~ProjectList() = default;

void ProjectList::load(const std::string &path)
{
    // Clearing the tree deletes its items, so the heading pointers in m_groups must go with it.
    // The resolved member paths belong to the previous project and are dropped as well.
    m_ui->VBFileList->clear();
    m_groups.clear();
    m_memberPaths.reset();
    // chooseEncoding passes m_path itself as path; assigning it to itself leaves it intact, and
    // path stays valid for the rest of the load.
    m_path = path;
    setWindowTitle(fromNativePath(path));
    // Reading and building the tree run under one guard, so a failure in either one ends in the
    // cleanup below.
    const bool loaded = runWithMemoryGuard(m_workspace.reporter(), [&] {
        LoadProject(path, m_record, m_workspace.reporter(),
                    encodingChoiceFor(m_workspace.state(), path));
        fillTree();
    });
    if (!loaded) {
        // Nothing half read: an empty window, which a later load fills again.
        m_ui->VBFileList->clear();
        m_groups.clear();
        m_record = ProjectRecord{};
    }
    // Done after a failed load too, as the encoding choice depends on the path and not on what was
    // read.
    markEncoding();
}

void ProjectList::fillTree()
{
    // Expects an empty tree and an empty m_groups, as load leaves them. The items are first sorted
    // into one list per group, then hung under headings, so members of a group keep the record's
    // order.
    QTreeWidget *tree = m_ui->VBFileList;
    std::array<QList<QTreeWidgetItem *>, kGroups.size()> members;
    const auto &entries = m_record.MemberEntries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto *item = new QTreeWidgetItem(QStringList{shownText(entries[i])});
        // The index survives the regrouping: with Module1.bas as entry 0 and Form1.frm as entry 1,
        // the form is shown first and shownMembers returns 1, 0.
        item->setData(0, kMemberRole, static_cast<qulonglong>(i));
        members[static_cast<std::size_t>(memberGroupOf(entries[i]))].append(item);
    }
    QFont bold = tree->font();
    bold.setBold(true);
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        if (members[g].isEmpty())
            continue;
        auto *heading = new QTreeWidgetItem(QStringList{memberGroupTitle(kGroups[g])});
        heading->setData(0, kTitleRole, memberGroupTitle(kGroups[g]));
        // Enabled but not selectable: a heading can be folded but never highlighted as a member.
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setFont(0, bold);
        // The heading takes ownership of the items, which had no parent until now.
        heading->addChildren(members[g]);
        tree->addTopLevelItem(heading);
        // Expanding works only once the heading is in a tree, so this has to follow
        // addTopLevelItem.
        heading->setExpanded(true);
        m_groups.push_back(heading);
    }
    // The filter box keeps its text across loads, so the new rows must be matched against it. This
    // also writes the first counts into the headings and fits the column.
    applyFilter();
    // A new project starts at its top, whatever the last one scrolled to.
    tree->scrollToTop();
    const std::vector<std::size_t> shown = shownMembers();
    if (!shown.empty())
        selectMember(shown.front());
}

QString ProjectList::shownText(const MemberEntry &member) const
{
    // Member text is kept in the project's own encoding, so it is decoded with the page held in
    // the record.
    const std::string utf8 = decodeToUtf8(m_record.encoding, member.text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void ProjectList::fitColumn()
{
    // As wide as the longest name shown, and never narrower than the list, so that a
    // highlight spans the row. The measure takes a sample of rows, so a huge project
    // costs little.
    QTreeWidget *tree = m_ui->VBFileList;
    tree->resizeColumnToContents(0);
    if (tree->header()->sectionSize(0) < tree->viewport()->width())
        tree->header()->resizeSection(0, tree->viewport()->width());
}

bool ProjectList::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport changes width with its scroll bar too, not only with the window.
    if (watched == m_ui->VBFileList->viewport() && event->type() == QEvent::Resize)
        fitColumn();
    // The resize is only observed; the event still goes on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void ProjectList::setFilter(const QString &text)
{
    // Setting the text emits textChanged, which runs applyFilter; setting the same text again
    // emits nothing.
    m_ui->TxtFilter->setText(text);
}

void ProjectList::applyFilter()
{
    // Trimmed, so a filter of spaces alone shows every member.
    const QString wanted = m_ui->TxtFilter->text().trimmed();
    QTreeWidget *tree = m_ui->VBFileList;
    // Painting is held back while rows are hidden and shown one by one; it must be turned on again
    // below, or the tree would stay frozen.
    tree->setUpdatesEnabled(false);
    for (QTreeWidgetItem *heading : m_groups) {
        int shown = 0;
        for (int i = 0; i < heading->childCount(); ++i) {
            QTreeWidgetItem *item = heading->child(i);
            const bool match = wanted.isEmpty() || item->text(0).contains(wanted, Qt::CaseInsensitive);
            item->setHidden(!match);
            shown += match ? 1 : 0;
        }
        // A heading goes when none of its members match.
        heading->setHidden(shown == 0);
        const QString title = heading->data(0, kTitleRole).toString();
        // With three forms the heading ends in "(3)" while all are shown, and in "(1/3)" when one
        // of them matches.
        heading->setText(0, shown == heading->childCount()
                                ? QStringLiteral("%1  (%2)").arg(title).arg(shown)
                                : QStringLiteral("%1  (%2/%3)")
                                      .arg(title)
                                      .arg(shown)
                                      .arg(heading->childCount()));
    }
    tree->setUpdatesEnabled(true);
    fitColumn();
    // The current member hidden: the first one still shown takes its place.
    QTreeWidgetItem *current = tree->currentItem();
    // A heading that is current and still shown stays current; only a missing or hidden item is
    // replaced.
    if (!current || current->isHidden() || (current->parent() && current->parent()->isHidden())) {
        const std::vector<std::size_t> shown = shownMembers();
        if (!shown.empty())
            selectMember(shown.front());
        else
            tree->setCurrentItem(nullptr);
    }
}

std::vector<std::size_t> ProjectList::shownMembers() const
{
    std::vector<std::size_t> out;
    // m_groups holds the headings from top to bottom, so the indexes come out in display order,
    // not in ascending order. Members under a folded heading count as shown.
    for (const QTreeWidgetItem *heading : m_groups) {
        if (heading->isHidden())
            continue;
        for (int i = 0; i < heading->childCount(); ++i) {
            const QTreeWidgetItem *item = heading->child(i);
            if (!item->isHidden())
                out.push_back(item->data(0, kMemberRole).toULongLong());
        }
    }
    return out;
}

bool ProjectList::selectMember(std::size_t index)
{
    for (QTreeWidgetItem *heading : m_groups) {
        for (int i = 0; i < heading->childCount(); ++i) {
            QTreeWidgetItem *item = heading->child(i);
            if (item->data(0, kMemberRole).toULongLong() != index)
                continue;
            // A member hidden by the filter is refused, and the current item stays as it was.
            if (item->isHidden() || heading->isHidden())
                return false;
            // The heading may be folded; it is opened so that the chosen row can be seen.
            heading->setExpanded(true);
            m_ui->VBFileList->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

std::optional<std::size_t> ProjectList::currentMember() const
{
    const QTreeWidgetItem *item = m_ui->VBFileList->currentItem();
    // The check matters: a heading's missing index would convert to 0 and pass for the first
    // member.
    if (!item || !item->data(0, kMemberRole).isValid())
        return std::nullopt;
    return static_cast<std::size_t>(item->data(0, kMemberRole).toULongLong());
}

void ProjectList::openSelectedMember()
{
    const auto index = currentMember();
    const auto &members = m_record.MemberEntries;
    if (!index || *index >= members.size())
        return;
    // Copies: opening the member may reload this window.
    const MemberEntry member = members[*index];
    // Only the two paths and the encoding are handed on; the two fields between them go out empty,
    // so a receiver cannot look up other members in this record.
    const ProjectRecord project{m_record.ProjectFilePath, m_record.ProjectDir, {}, {},
                                m_record.encoding};
    emit memberOpenRequested(project, member);
}

bool ProjectList::holdsMember(const std::string &path) const
{
    if (path.empty())
        return false;
    // Resolved once and kept until the next load, so repeated questions do not resolve the members
    // again.
    if (!m_memberPaths) {
        std::vector<std::string> paths;
        for (const ResolvedMember &m : resolveMembers(m_record))
            paths.push_back(m.path);
        m_memberPaths = std::move(paths);
    }
    // An exact comparison of strings: a path that differs in letter case or spelling from the
    // resolved one is not found.
    return std::find(m_memberPaths->begin(), m_memberPaths->end(), path) != m_memberPaths->end();
}

void ProjectList::chooseEncoding(EncodingChoice choice)
{
    ProgramState &state = m_workspace.state();
    // Before the first load there is no project file to save a choice for.
    if (m_path.empty())
        return;
    if (const int e = saveProjectEncoding(state.SettingsPath, m_path, choice)) {
        m_workspace.reporter().showMessage({genericErrorText(e) + "\r\n" + m_path,
                                            kErrorMessageTitle, MessageIcon::Exclamation});
        // The click has already ticked the new page, so the tick is put back to the choice still
        // in force.
        markEncoding();
        return;
    }
    // Read again in it: member names outside ASCII change with the page.
    const std::optional<std::size_t> current = currentMember();
    // Has to follow the save, because load asks for the project's encoding choice anew. It also
    // selects the first member shown, which is why the earlier index was noted beforehand.
    load(m_path);
    // If that member is now hidden or gone, selectMember changes nothing and the first one shown
    // stays current.
    if (current)
        selectMember(*current);
}

void ProjectList::markEncoding()
{
    const int wanted = choiceData(encodingChoiceFor(m_workspace.state(), m_path));
    for (QAction *a : m_encodingMenu->actions()) {
        // Passes over the separator, which carries no choice.
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == wanted);
    }
}

void ProjectList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepOuterHeightEven(*this, m_evening);
    // Comes last, so that the controls are placed by the size the window has after the height
    // adjustment.
    layoutControls();
}

void ProjectList::layoutControls()
{
    if (isMinimizedAround(*this))
        return;
    const int w = width();
    const int h = height();
    const int buttonHeight = m_ui->CmdListShow->height();
    const int filterHeight = m_ui->TxtFilter->height();
    m_ui->TxtFilter->setGeometry(0, 0, w, filterHeight);
    // In a window lower than the filter and the button together the list gets height 0, not a
    // negative one: 40 - 25 - 22 would be -7.
    m_ui->VBFileList->setGeometry(0, filterHeight, w, std::max(0, h - buttonHeight - filterHeight));
    const int half = w / 2;
    m_ui->CmdListShow->setGeometry(0, h - buttonHeight, half, buttonHeight);
    // Takes w - half, so an odd width leaves no gap: 301 is split into 150 and 151.
    m_ui->CmdProjectData->setGeometry(half, h - buttonHeight, w - half, buttonHeight);
}

} // namespace tovrik
