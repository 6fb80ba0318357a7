#pragma once
// Asks for the name of the file a listing is saved to.

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class FileNameInputBox;
}

namespace tovrik {

struct ProgramState;

/// Leaves the typed name in state.EnteredFileName (empty unless closed with OK).
class FileNameInputBox : public QDialog
{
    Q_OBJECT

public:
    explicit FileNameInputBox(ProgramState &state, QWidget *parent = nullptr);
    ~FileNameInputBox() override;

    /// The line above the box (UTF-8).
    void setPrompt(const std::string &prompt);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Says which folder the name typed lands in.
    void showFolder();
    /// 参照...: the save dialog, its choice put into the box.
    void browse();

    ProgramState &m_state;
    const std::unique_ptr<Ui::FileNameInputBox> m_ui;
};

/// Shows the input box modally with prompt (UTF-8) above the box and returns the name as
/// typed (a native path), or "" when it was cancelled or closed.
std::string PromptFileName(ProgramState &state, const std::string &prompt,
                           QWidget *parent = nullptr);

} // namespace tovrik
