#pragma once
// The find dialog: searches the text box that had the focus when it was opened.

#include <QDialog>
#include <QPointer>

#include <cstddef>
#include <memory>

namespace Ui {
class StrFind;
}

namespace tovrik {

class Reporter;
class Workspace;
struct ProgramState;

/// Modeless and above the other windows; one at a time, held by the frame. It deletes itself
/// when closed, so the next one starts with SearchPos 0 and every switch off; only the
/// history, which lives in ProgramState, carries over.
class StrFind : public QDialog
{
    Q_OBJECT

public:
    /// A dialog searching target, over the frame's window. Returns nullptr, after telling
    /// the user, when target is no text box.
    static StrFind *create(Workspace &workspace, QWidget *target);
    ~StrFind() override;

    /// The text box searched; null once it has been closed.
    QWidget *findTarget() const { return m_findTarget; }

    void done(int result) override;

private:
    StrFind(Workspace &workspace, QWidget *target);

    void fillCombo();
    void search();
    void DoFind();

    ProgramState &m_state;
    Reporter &m_reporter;
    const std::unique_ptr<Ui::StrFind> m_ui;
    QPointer<QWidget> m_findTarget;
    std::size_t m_searchPos = 0;
};

} // namespace tovrik
