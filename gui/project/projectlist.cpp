#include "gui/project/projectlist.h"

#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/memoryguard.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"
#include "ui_projectlist.h"

#include <QListWidget>
#include <QPushButton>

namespace tovrik {

ProjectList::ProjectList(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectList>()), m_workspace(workspace)
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));

    connect(m_ui->CmdListShow, &QPushButton::clicked, this, &ProjectList::openSelectedMember);
    connect(m_ui->VBFileList, &QListWidget::itemDoubleClicked, this,
            &ProjectList::openSelectedMember);
    connect(m_ui->CmdProjectData, &QPushButton::clicked, this,
            [this] { emit dataRequested(m_record.ProjectDataText); });
    connect(m_ui->CmdFind, &QPushButton::clicked, this, &ProjectList::findRequested);
    connect(m_ui->CmdUnused, &QPushButton::clicked, this, &ProjectList::unusedRequested);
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
    int left = 0;
    const auto buttons = {m_ui->CmdListShow, m_ui->CmdProjectData, m_ui->CmdFind,
                          m_ui->CmdUnused};
    int i = 0;
    for (QPushButton *b : buttons) {
        const int right = w * ++i / static_cast<int>(buttons.size());
        b->setGeometry(left, h - buttonHeight, right - left, buttonHeight);
        left = right;
    }
}

} // namespace tovrik
