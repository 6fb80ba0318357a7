/*
 * Shows a project's settings as rows of a list above a close button, and works out where that
 * window opens. Text handed to fill is split into rows, decoded from CP932 and replaces the rows
 * shown before. Each resize lays the two controls out again by hand.
 */
#include "gui/project/projectdata.h"

#include "core/project/projectfile.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/text.h"
#include "ui_projectdata.h"

#include <QListWidget>
#include <QPushButton>

namespace tovrik {

namespace {
constexpr int kDataMaxWidth = 4740; // twips
// Beside a project window that fills the document area there is no room: the window then
// opens at a width that still shows the start of its lines.
constexpr int kDataMinWidth = 2400;
} // namespace

DataPlacement dataWindowPlacement(int areaWidth, int projectWidth)
{
    // With a project window 4000 wide, an area of 12000 leaves 8000, cut to 4740; an area of 7000
    // leaves 3000, used as it is; an area of 4000 leaves nothing, so 2400 is taken.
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
    setFont(defaultDisplayFont());
    giveGlyphsRoom(m_ui->PDataList);
    connect(m_ui->CmdClose, &QPushButton::clicked, this, [this] { closeOwnWindow(*this); });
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
    if (isMinimizedAround(*this))
        return;
    const int w = width();
    const int h = height();
    const int buttonHeight = m_ui->CmdClose->height();
    // The button keeps its height at the bottom and the list gets the rest: 275 of 300 with a
    // button 25 high.
    m_ui->PDataList->setGeometry(0, 0, w, h - buttonHeight);
    m_ui->CmdClose->setGeometry(0, h - buttonHeight, w, buttonHeight);
}

} // namespace tovrik
