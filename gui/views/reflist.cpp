/*
 * Shows a list of places handed to it in an embedded hit list and passes on what the user does
 * there. fill replaces the rows; opening a row and printing leave as signals, so the widget itself
 * opens no code and prints nothing.
 */
#include "gui/views/reflist.h"

#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/workspace.h"
#include "ui_reflist.h"

#include <QLabel>
#include <QPushButton>

namespace tovrik {

RefList::RefList(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::RefList>()), m_workspace(workspace)
{
    m_ui->setupUi(this);
    setFont(displayFont("ＭＳ ゴシック", 9));
    m_ui->HitList->setFont(optionFont(m_workspace.state()));
    connect(m_ui->HitList, &HitList::placeRequested, this, &RefList::placeRequested);
    connect(m_ui->Cmd_Close, &QPushButton::clicked, this, [this] { closeOwnWindow(*this); });
    connect(m_ui->Cmd_Print, &QPushButton::clicked, this, [this] {
        if (m_ui->HitList->rowCount() > 0)
            emit printRequested(m_ui->HitList->listingText(m_ui->LblCaption->text()));
    });
}

// Defined here because unique_ptr can only delete Ui::RefList where ui_reflist.h has made it
// complete.
RefList::~RefList() = default;

void RefList::fill(const QString &title, const QString &caption, const std::vector<HitRow> &rows)
{
    setWindowTitle(title);
    m_ui->LblCaption->setText(caption);
    m_ui->HitList->clearRows();
    m_ui->HitList->addRows(rows);
    m_ui->HitList->setFocus();
}

HitList *RefList::results() const
{
    return m_ui->HitList;
}

} // namespace tovrik
