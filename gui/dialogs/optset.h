#pragma once
// The options dialog: the six flags, the print margins, the font of the list and code
// windows, the code view's options and how listings look on paper. OK keeps the values in
// memory and writes them to the settings file.

#include "gui/app/codeoptions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class OptSet;
}

namespace tovrik {

class Reporter;
struct OptionTexts;
struct ProgramState;

class OptSet : public QDialog
{
    Q_OBJECT

public:
    OptSet(ProgramState &state, Reporter &reporter, QWidget *parent = nullptr);
    ~OptSet() override;

    /// The code view's options as OK left them.
    const CodeViewOptions &codeViewOptions() const { return m_code; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadControls();
    void updateSample();
    OptionTexts shownTexts() const;
    void save();

    const std::unique_ptr<Ui::OptSet> m_ui;
    ProgramState &m_state;
    Reporter &m_reporter;
    CodeViewOptions m_code;
};

} // namespace tovrik
