#include "gui/project/projectlist.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "gui/app/baseform.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/text.h"
#include "gui/opener.h"
#include "gui/project/projectdata.h"
#include "ui_projectlist.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace tovrik {

namespace {
constexpr int kProjectWidth = 3735; // twips
constexpr int kProjectHeight = 4560;
} // namespace

ProjectList::ProjectList(BaseForm &main, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectList>()), m_main(main)
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));

    connect(m_ui->CmdListShow, &QPushButton::clicked, this, &ProjectList::openSelectedMember);
    connect(m_ui->VBFileList, &QListWidget::itemDoubleClicked, this,
            &ProjectList::openSelectedMember);
    connect(m_ui->CmdProjectData, &QPushButton::clicked, this,
            [this] { ShowProjectData(m_main, m_record.ProjectDataText); });
}

ProjectList::~ProjectList() = default;

void ProjectList::load(const std::string &path)
{
    m_ui->VBFileList->clear();
    setWindowTitle(fromNativePath(path));
    LoadProject(path, m_record, m_main.reporter());
    QStringList items;
    items.reserve(static_cast<qsizetype>(m_record.MemberEntries.size()));
    for (const MemberEntry &e : m_record.MemberEntries)
        items << fromCp932(e.text);
    m_ui->VBFileList->addItems(items);
}

void ProjectList::openSelectedMember()
{
    const int row = m_ui->VBFileList->currentRow();
    const auto &members = m_record.MemberEntries;
    if (row < 0 || static_cast<std::size_t>(row) >= members.size())
        return;
    // A copy: opening the member may reload this window.
    const MemberEntry member = members[static_cast<std::size_t>(row)];
    OpenProjectMember(m_main, m_record.ProjectDir, member);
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

void keepOuterHeightEven(QWidget &content, bool &adjusting)
{
    QWidget *outer = content.parentWidget() ? content.parentWidget() : &content;
    if (adjusting || outer->isMinimized() || outer->isMaximized() || outer->height() % 2 == 0)
        return;
    // A window that ends at the document area's bottom edge (tiled, say) gives up the pixel
    // instead: one more would push it out and bring up scroll bars.
    const QWidget *area = outer != &content ? outer->parentWidget() : nullptr;
    const bool atBottom = area && outer->y() + outer->height() >= area->height();
    adjusting = true;
    outer->resize(outer->width(), outer->height() + (atBottom ? -1 : 1));
    adjusting = false;
}

ProjectList *projectListWindow(BaseForm &main)
{
    return main.childWidget<ProjectList>(WindowKind::ProjectList);
}

ProjectList *ShowProjectList(BaseForm &main)
{
    ProjectList *project = projectListWindow(main);
    if (!project) {
        project = new ProjectList(main);
        QMdiSubWindow *sub = main.addChildWindow(project, WindowKind::ProjectList);
        sub->resize(twipsToPixels(kProjectWidth), twipsToPixels(kProjectHeight));
        sub->move(0, 0);
    }
    project->load(main.state().CurrentFilePath);
    auto *sub = qobject_cast<QMdiSubWindow *>(project->parentWidget());
    sub->show();
    sub->raise();
    main.mdiArea()->setActiveSubWindow(sub);
    return project;
}

void OpenProjectMember(BaseForm &main, const std::string &projectDir, const MemberEntry &member)
{
    ProgramState &state = main.state();
    const ResolvedMember resolved = resolveMember(projectDir, member);
    state.setCurrentFile(resolved.path);
    // Controls, libraries and programs are part of the project but nothing to read.
    if (resolved.path.empty())
        return;
    OpenSourceFile(main, 0);
}

} // namespace tovrik
