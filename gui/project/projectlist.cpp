#include "gui/project/projectlist.h"

#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/memoryguard.h"
#include "gui/app/glyphroom.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "ui_projectlist.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

namespace tovrik {

ProjectList::ProjectList(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectList>()), m_workspace(workspace)
{
    m_ui->setupUi(this);
    setFont(defaultDisplayFont());
    giveGlyphsRoom(m_ui->VBFileList);

    connect(m_ui->CmdListShow, &QPushButton::clicked, this, &ProjectList::openSelectedMember);
    connect(m_ui->VBFileList, &QListWidget::itemDoubleClicked, this,
            &ProjectList::openSelectedMember);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_ui->VBFileList);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, &ProjectList::openSelectedMember);
    }
    connect(m_ui->CmdProjectData, &QPushButton::clicked, this,
            [this] { emit dataRequested(m_record.ProjectDataText); });
    // The two buttons are the window's design; the project-wide questions sit in its menu.
    m_ui->VBFileList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *find = new QAction(QStringLiteral("プロジェクト内検索(&J)"), m_ui->VBFileList);
    find->setObjectName("M_ProjectFind");
    auto *unused = new QAction(QStringLiteral("未使用のプロシージャ(&U)"), m_ui->VBFileList);
    unused->setObjectName("M_Unused");
    auto *site = new QAction(QStringLiteral("HTML に出力(&H)..."), m_ui->VBFileList);
    site->setObjectName("M_HtmlSite");
    m_ui->VBFileList->addActions({find, unused, site});
    connect(find, &QAction::triggered, this, &ProjectList::findRequested);
    connect(unused, &QAction::triggered, this, &ProjectList::unusedRequested);
    connect(site, &QAction::triggered, this, &ProjectList::siteRequested);
}

ProjectList::~ProjectList() = default;

void ProjectList::load(const std::string &path)
{
    m_ui->VBFileList->clear();
    m_path = path;
    setWindowTitle(fromNativePath(path));
    const bool loaded = runWithMemoryGuard(m_workspace.reporter(), [&] {
        LoadProject(path, m_record, m_workspace.reporter());
        QStringList items;
        items.reserve(static_cast<qsizetype>(m_record.MemberEntries.size()));
        for (const MemberEntry &e : m_record.MemberEntries)
            items << fromCp932(e.text);
        m_ui->VBFileList->addItems(items);
        // A new project starts at its top, whatever the last one scrolled to.
        m_ui->VBFileList->scrollToTop();
        if (!items.isEmpty())
            m_ui->VBFileList->setCurrentRow(0);
    });
    if (!loaded) {
        // Nothing half read: an empty window, which a later load fills again.
        m_ui->VBFileList->clear();
        m_record = ProjectRecord{};
    }
}

void ProjectList::openSelectedMember()
{
    const int row = m_ui->VBFileList->currentRow();
    const auto &members = m_record.MemberEntries;
    if (row < 0 || static_cast<std::size_t>(row) >= members.size())
        return;
    // A copy: opening the member may reload this window.
    const MemberEntry member = members[static_cast<std::size_t>(row)];
    emit memberOpenRequested(m_record.ProjectDir, member);
}

void ProjectList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepOuterHeightEven(*this, m_evening);
    layoutControls();
}

void ProjectList::layoutControls()
{
    if (isMinimizedAround(*this))
        return;
    const int w = width();
    const int h = height();
    const int buttonHeight = m_ui->CmdListShow->height();
    m_ui->VBFileList->setGeometry(0, 0, w, h - buttonHeight);
    const int half = w / 2;
    m_ui->CmdListShow->setGeometry(0, h - buttonHeight, half, buttonHeight);
    m_ui->CmdProjectData->setGeometry(half, h - buttonHeight, w - half, buttonHeight);
}

} // namespace tovrik
