#include "gui/dialogs/filenameinputbox.h"

#include "core/programstate.h"
#include "gui/app/geometry.h"
#include "gui/app/savedialog.h"
#include "gui/app/text.h"

#include "ui_filenameinputbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace tovrik {

FileNameInputBox::FileNameInputBox(ProgramState &state, QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(std::make_unique<Ui::FileNameInputBox>())
{
    m_ui->setupUi(this);
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_ui->Command2, &QPushButton::clicked, this, [this] { reject(); });
    // A bare name lands in the current folder, wherever the file panel left it: say where.
    connect(m_ui->Text1, &QLineEdit::textChanged, this, &FileNameInputBox::showFolder);
    connect(m_ui->Cmd_Browse, &QPushButton::clicked, this, &FileNameInputBox::browse);
    showFolder();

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
    if (result == QDialog::Accepted) {
        m_state.EnteredFileName = toNativePath(m_ui->Text1->text());
        if (!m_state.EnteredFileName.empty())
            rememberListingFolder(m_state, m_state.EnteredFileName);
    } else
        m_state.EnteredFileName.clear();
    QDialog::done(result);
}

void FileNameInputBox::showFolder()
{
    const std::string name = toNativePath(m_ui->Text1->text());
    m_ui->LabelFolder->setText(QStringLiteral("保存先: ") +
                               fromNativePath(folderOfSaveName(name)));
}

void FileNameInputBox::browse()
{
    const std::string typed = toNativePath(m_ui->Text1->text());
    QString start = listingStart(m_state, QStringLiteral("listing.txt"));
    if (!typed.empty())
        start = m_ui->Text1->text();
    // The listing asks before replacing a file; the dialog need not ask too.
    const QString chosen =
        askSaveFileName(this, QStringLiteral("保存ファイル名の選択"), start,
                        QStringLiteral("テキスト (*.txt);;すべてのファイル (*)"), false);
    if (!chosen.isEmpty())
        m_ui->Text1->setText(chosen);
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
