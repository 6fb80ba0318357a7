#pragma once
// The cancel box shown while a listing runs, or a long read.

#include <QDialog>

#include <cstddef>
#include <memory>

namespace Ui {
class Abort;
}

namespace tovrik {

struct ProgramState;

/// Modeless. Its button, Escape and its close button all set cancel, which the work it
/// stands for looks at between steps.
class Abort : public QDialog
{
    Q_OBJECT

public:
    Abort(bool &cancel, std::size_t items, QWidget *parent = nullptr);
    /// For a listing: asks it to stop (state.ListingCancel) before the next item.
    Abort(ProgramState &state, std::size_t items, QWidget *parent = nullptr);
    ~Abort() override;

    /// text: the entry or file being listed (the label keeps its text when null).
    void showProgress(const QString *text, std::size_t done);
    /// What is going on, in the title and the first line ("印刷中" unless told).
    void setCaption(const QString &caption);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool &m_cancel;
    const std::unique_ptr<Ui::Abort> m_ui;
};

} // namespace tovrik
