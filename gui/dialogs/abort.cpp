#include "gui/dialogs/abort.h"

#include "core/programstate.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"

#include "ui_abort.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

#include <climits>

namespace tovrik {

Abort::Abort(ProgramState &state, std::size_t items, QWidget *parent)
    : Abort(state.ListingCancel, items, parent)
{
}

Abort::Abort(bool &cancel, std::size_t items, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      m_cancel(cancel), m_ui(std::make_unique<Ui::Abort>())
{
    m_ui->setupUi(this);
    setFont(defaultDisplayFont());
    m_ui->Progress->setRange(0, static_cast<int>(std::min<std::size_t>(items, INT_MAX)));
    connect(m_ui->Command1, &QPushButton::clicked, this, &Abort::reject);
    // Designed at 2325 x 1065 twips; the progress bar adds a row.
    setFixedSize(designedSize(*this, 2325, 1065).expandedTo(sizeHint()));
    layout()->activate(); // the label's width is known before the first text arrives
}

Abort::~Abort() = default;

void Abort::showProgress(const QString *text, std::size_t done)
{
    if (text) {
        // Centred text wider than the box loses both ends: elide in the middle instead, so
        // a procedure's name keeps its start and its end.
        QLabel *label = m_ui->Process;
        const int room = label->contentsRect().width();
        label->setText(label->fontMetrics().elidedText(*text, Qt::ElideMiddle, room));
        label->setToolTip(label->text() == *text ? QString() : *text);
    }
    m_ui->Progress->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
}

void Abort::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    m_ui->Label1->setText(caption);
}

void Abort::reject()
{
    m_cancel = true;
    QDialog::reject();
}

void Abort::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CenterOnScreen(this);
}

} // namespace tovrik
