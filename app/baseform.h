#pragma once
// The main window: a frame whose child windows live in its MDI area.

#include <QMainWindow>

class QMdiArea;

namespace tovrik {

struct ProgramState;

class BaseForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit BaseForm(ProgramState &state, QWidget *parent = nullptr);
    ~BaseForm() override;

    QMdiArea *mdiArea() const { return m_mdi; }

private:
    ProgramState &m_state;
    QMdiArea *m_mdi;
};

} // namespace tovrik
