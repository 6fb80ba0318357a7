/*
 * Builds the main window around a central QMdiArea, which Qt deletes with it; the program state is
 * held by reference and must outlive the window.
 */
#include "app/baseform.h"

#include "analysis/programstate.h"

#include <QMdiArea>

namespace tovrik {

BaseForm::BaseForm(ProgramState &state, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_mdi(new QMdiArea(this))
{
    setObjectName("BaseForm");
    setWindowTitle(QStringLiteral("RA Vuvu Zezu とぶりくV2"));
    m_mdi->setObjectName("MdiArea");
    setCentralWidget(m_mdi);
    resize(800, 600);
}

BaseForm::~BaseForm() = default;

} // namespace tovrik
