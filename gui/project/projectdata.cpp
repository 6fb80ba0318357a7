#include "gui/project/projectdata.h"

#include "core/project/projectfile.h"

#include "gui/app/baseform.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/text.h"
#include "gui/project/projectlist.h"
#include "ui_projectdata.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace tovrik {

namespace {
constexpr int kDataMaxWidth = 4740; // twips
constexpr int kDataHeight = 4035;
// Beside a project window that fills the document area there is no room: the window then
// opens at a width that still shows the start of its lines.
constexpr int kDataMinWidth = 2400;
} // namespace

DataPlacement dataWindowPlacement(int areaWidth, int projectWidth)
{
    int width = areaWidth - projectWidth;
    if (width >= kDataMaxWidth)
        width = kDataMaxWidth;
    else if (width <= 0)
        width = kDataMinWidth;
    return {projectWidth, width};
}

ProjectData::ProjectData(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectData>())
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));
    connect(m_ui->CmdClose, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
}

ProjectData::~ProjectData() = default;

void ProjectData::fill(std::string_view text)
{
    QStringList rows;
    for (std::string_view row : dataRowsOf(text))
        rows << fromCp932(row);
    m_ui->PDataList->clear();
    m_ui->PDataList->addItems(rows);
}

void ProjectData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepOuterHeightEven(*this, m_evening);
    layoutControls();
}

void ProjectData::layoutControls()
{
    if (window()->isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    const int w = width();
    const int h = height();
    const int buttonHeight = m_ui->CmdClose->height();
    m_ui->PDataList->setGeometry(0, 0, w, h - buttonHeight);
    m_ui->CmdClose->setGeometry(0, h - buttonHeight, w, buttonHeight);
}

ProjectData *projectDataWindow(BaseForm &main)
{
    return main.childWidget<ProjectData>(WindowKind::ProjectData);
}

void ShowProjectData(BaseForm &main, std::string_view text)
{
    ProjectData *data = projectDataWindow(main);
    if (!data) {
        data = new ProjectData;
        QMdiSubWindow *sub = main.addChildWindow(data, WindowKind::ProjectData);
        int projectWidth = 0;
        if (ProjectList *project = projectListWindow(main))
            projectWidth = pixelsToTwips(project->parentWidget()->width());
        const int areaWidth = pixelsToTwips(main.mdiArea()->viewport()->width());
        const DataPlacement at = dataWindowPlacement(areaWidth, projectWidth);
        sub->setGeometry(twipsToPixels(at.left), 0, twipsToPixels(at.width),
                         twipsToPixels(kDataHeight));
    }
    data->fill(text);
    auto *sub = qobject_cast<QMdiSubWindow *>(data->parentWidget());
    sub->show();
    sub->raise();
    main.mdiArea()->setActiveSubWindow(sub);
}

} // namespace tovrik
