#include "gui/views/strfind.h"

#include "core/programstate.h"
#include "core/reporter.h"
#include "core/source/findlogic.h"
#include "core/text/errors.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/memoryguard.h"
#include "gui/app/text.h"
#include "gui/app/textbox.h"
#include "gui/app/workspace.h"

#include "ui_strfind.h"

#include <QPushButton>

#include <string_view>

namespace tovrik {

namespace {

// Each CP932 character is one UTF-16 unit, so QString positions are character positions.
std::u16string_view utf16(const QString &s)
{
    return {reinterpret_cast<const char16_t *>(s.utf16()), static_cast<std::size_t>(s.size())};
}
} // namespace

StrFind *StrFind::create(Workspace &workspace, QWidget *target)
{
    if (!TextBox(target).valid()) {
        workspace.reporter().showMessage(
            {"指定されたコントロールは対象外です。", kErrorMessageTitle, MessageIcon::Exclamation});
        return nullptr;
    }
    return new StrFind(workspace, target);
}

StrFind::StrFind(Workspace &workspace, QWidget *target)
    : QDialog(workspace.frameWindow()), m_state(workspace.state()),
      m_reporter(workspace.reporter()), m_ui(std::make_unique<Ui::StrFind>()), m_findTarget(target)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    giveGlyphsRoom(m_ui->Combo1);
    fillCombo();

    // Option1 and Option2 are only shown: the search always runs towards the end.
    connect(m_ui->Command1, &QPushButton::clicked, this, [this] { search(); });
    connect(m_ui->Command2, &QPushButton::clicked, this, [this] { close(); });

    setUpDesignSize(*this, 5025, 2085);
    if (const QWidget *frame = parentWidget()) {
        const QPoint corner = frame->frameGeometry().topLeft();
        move(corner.x() + 100, corner.y() + 100);
    }
    // Typing goes straight into the search string once the dialog is up.
    m_ui->Combo1->setFocus();
}

StrFind::~StrFind() = default;

void StrFind::done(int result)
{
    // finished() goes out from here, before the deferred delete: the frame lets go of this
    // dialog at once, so a find request arriving meanwhile opens a new one.
    QPointer<StrFind> guard(this);
    QDialog::done(result);
    if (guard)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

void StrFind::fillCombo()
{
    m_ui->Combo1->clear();
    for (const std::string &s : FillHistory(m_state.FindHistory))
        m_ui->Combo1->addItem(fromCp932(s));
    m_ui->Combo1->setEditText(QString());
}

void StrFind::search()
{
    const QString s = m_ui->Combo1->currentText();
    if (s.isEmpty()) {
        m_reporter.showMessage(
            {"検索文字列を指定してください。", kErrorMessageTitle, MessageIcon::Exclamation});
        return;
    }
    const std::string bytes = toCp932(s);
    if (!InHistory(m_state.FindHistory, bytes)) {
        AddToHistory(m_state.FindHistory, bytes);
        // The list is put newest first only when the next dialog fills it.
        m_ui->Combo1->addItem(s);
    }

    QPointer<StrFind> guard(this);
    DoFind();
    if (!guard || !isVisible())
        return;
    const QPointer<QWidget> target = m_findTarget;
    if (!m_ui->Check4->isChecked())
        close();
    // The selection only shows in a focused text box.
    if (target) {
        target->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
}

void StrFind::DoFind()
{
    BusyScope busy(m_reporter);
    if (!m_findTarget) {
        close();
        return;
    }
    const QString s = m_ui->Combo1->currentText();
    TextBox target(m_findTarget);
    FindStep step;
    // The box's text is copied out whole: as large as whatever the box holds.
    const bool searched = runWithMemoryGuard(m_reporter, [&] {
        const QString text = target.text();
        step = tovrik::findInText(utf16(text), utf16(s),
                                  static_cast<std::size_t>(target.selectionStart()), m_searchPos,
                                  m_ui->Check1->isChecked(), m_ui->Check4->isChecked(),
                                  m_ui->Check2->isChecked());
    });
    if (!searched)
        return;
    m_searchPos = step.searchPos;
    if (step.found)
        target.select(static_cast<int>(step.selStart), static_cast<int>(step.selLength));
    else
        m_reporter.showMessage({"文字列が見つかりません。", "検索結果", MessageIcon::Exclamation});
}

} // namespace tovrik
