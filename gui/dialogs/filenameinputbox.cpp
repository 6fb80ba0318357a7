#include "gui/dialogs/filenameinputbox.h"

#include "core/programstate.h"
#include "gui/app/geometry.h"
#include "gui/app/text.h"

#include "ui_filenameinputbox.h"

#include <QPushButton>
#include <QShowEvent>

namespace tovrik {

FileNameInputBox::FileNameInputBox(ProgramState &state, QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(std::make_unique<Ui::FileNameInputBox>())
{
    m_ui->setupUi(this);
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_ui->Command2, &QPushButton::clicked, this, [this] { reject(); });

    setUpDesignSize(*this, 3705, 1380);
}

FileNameInputBox::~FileNameInputBox() = default;

void FileNameInputBox::setPrompt(const std::string &prompt)
{
    m_ui->Label1->setText(QString::fromStdString(prompt));
}

void FileNameInputBox::done(int result)
{
    // Every way out ends here (OK, Cancel, Escape, the close button), so only OK can leave
    // a name behind.
    if (result == QDialog::Accepted)
        m_state.EnteredFileName = toNativePath(m_ui->Text1->text());
    else
        m_state.EnteredFileName.clear();
    QDialog::done(result);
}

void FileNameInputBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window manager's show (after minimising) is no new opening.
    if (event->spontaneous())
        return;
    m_ui->Text1->clear();
    m_ui->Text1->setFocus();
    CenterOnScreen(this);
}

std::string PromptFileName(ProgramState &state, const std::string &prompt, QWidget *parent)
{
    state.EnteredFileName.clear();
    FileNameInputBox box(state, parent);
    box.setPrompt(prompt);
    box.exec();
    return state.EnteredFileName;
}

} // namespace tovrik
