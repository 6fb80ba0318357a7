#pragma once
// The cancel box shown while a listing runs.

#include <QDialog>

#include <cstddef>
#include <memory>

namespace Ui {
class Abort;
}

namespace tovrik {

struct ProgramState;

/// Modeless. Its button, Escape and its close button all ask the running listing to stop
/// (state.ListingCancel), which takes effect before the next item.
class Abort : public QDialog
{
    Q_OBJECT

public:
    Abort(ProgramState &state, std::size_t items, QWidget *parent = nullptr);
    ~Abort() override;

    /// text: the entry or file being listed (the label keeps its text when null).
    void showProgress(const QString *text, std::size_t done);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ProgramState &m_state;
    const std::unique_ptr<Ui::Abort> m_ui;
};

} // namespace tovrik
