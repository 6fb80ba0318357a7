#include "gui/dialogs/version.h"

#include "gui/app/geometry.h"

#include "ui_version.h"

#include <QPushButton>
#include <QShowEvent>

// Resources in a static library are dropped by the linker unless something names them;
// Q_INIT_RESOURCE has to be used outside any namespace.
static void initProgramResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace tovrik {

QIcon programIcon()
{
    initProgramResources();
    return QIcon(QStringLiteral(":/tovrik.png"));
}

Version::Version(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::Version>())
{
    m_ui->setupUi(this);
    const int side = m_ui->Image1->width();
    m_ui->Image1->setPixmap(programIcon().pixmap(side, side));
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { accept(); });

    setUpDesignSize(*this, 4590, 1755);
}

Version::~Version() = default;

void Version::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CenterOnScreen(this);
}

} // namespace tovrik
