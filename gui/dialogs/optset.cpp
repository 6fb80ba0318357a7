/*
 * Runs the options dialog: it fills the controls from the program state and the settings file,
 * previews the chosen font, and stores the choices on OK. The constructor connects the signals and
 * then calls loadControls; save reads the same controls back. Both margins are checked before
 * anything is stored, so a refused margin changes nothing, and Cancel closes without storing.
 */
#include "gui/dialogs/optset.h"
#include "ui_optset.h"

#include "core/listing/listingstyle.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/settings/optionrules.h"
#include "core/settings/settingsfile.h"
#include "core/text/errors.h"
#include "core/windowutil.h"
#include "core/text/encoding.h"
#include "gui/app/codeoptions.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <tuple>

namespace tovrik {

namespace {

const QString kSampleText = QStringLiteral("abcABCあいうえお");

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// A key event may carry the line break in its text under another key code, so both are tested.
bool endsLine(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
           e->text() == QLatin1String("\r") || e->text() == QLatin1String("\n");
}

/// Makes box wide enough to show text whole: the widest margin there is.
void fitWidthTo(QLineEdit *box, const QString &text)
{
    // The line edit's own hint is 17 "x" wide plus its frame and margins; keep those.
    const QFontMetrics fm(box->font());
    // A hint of 150 with an "x" 7 wide leaves 150 - 119 = 31 for frame and margins.
    const int chrome = box->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    box->setFixedWidth(chrome + fm.horizontalAdvance(text) +
                       fm.horizontalAdvance(QLatin1Char(' ')));
}

} // namespace

OptSet::OptSet(ProgramState &state, Reporter &reporter, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OptSet>()), m_state(state), m_reporter(reporter)
{
    m_ui->setupUi(this);
    // A typed size stays as typed: no completion to a listed size, no new list entries.
    m_ui->cmbFontSize->setCompleter(nullptr);
    // The margin boxes take any key but Enter, which would otherwise press OK.
    m_ui->Text1->installEventFilter(this);
    m_ui->Text2->installEventFilter(this);
    for (QLineEdit *box : {m_ui->Text1, m_ui->Text2})
        fitWidthTo(box, QString::fromStdString(formatMargin(-32768)));

    connect(m_ui->Cmd_OK, &QPushButton::clicked, this, [this] { save(); });
    connect(m_ui->Cmd_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    // currentTextChanged also follows typing in the editable size box.
    connect(m_ui->cmbFontName, &QComboBox::currentTextChanged, this, [this] { updateSample(); });
    // activated also fires when the entry already current is picked again, which changes no text.
    connect(m_ui->cmbFontName, &QComboBox::activated, this, [this] { updateSample(); });
    connect(m_ui->cmbFontSize, &QComboBox::currentTextChanged, this, [this] { updateSample(); });
    connect(m_ui->cmbFontSize, &QComboBox::activated, this, [this] { updateSample(); });

    // White and black is a kind of colouring: it means nothing without it.
    connect(m_ui->ChkPrintColour, &QCheckBox::toggled, m_ui->ChkPrintMono, &QWidget::setEnabled);

    // Runs after the connections, so filling the boxes already reaches their handlers, and before
    // the resize, so the size hint counts the filled controls.
    loadControls();
    resize(size().expandedTo(minimumSizeHint()));
    CenterOnScreen(this);
}

OptSet::~OptSet() = default;

void OptSet::loadControls()
{
    BusyScope busy(m_reporter);
    const OptionSettings &o = m_state.options;

    m_ui->cmbFontName->clear();
    for (const std::string &name : m_state.FontNames)
        m_ui->cmbFontName->addItem(QString::fromStdString(name));

    m_ui->Check1->setChecked(o.Header);
    m_ui->Check2->setChecked(o.Paramator);
    m_ui->Check3->setChecked(o.ProcSort);
    m_ui->Check4->setChecked(o.ListNo);
    m_ui->Check5->setChecked(o.ProcPage);
    m_ui->Check6->setChecked(o.OutputDev);
    m_ui->Text1->setText(QString::fromStdString(formatMargin(o.TMargin)));
    m_ui->Text2->setText(QString::fromStdString(formatMargin(o.LMargin)));

    // These options are read from the settings file here, while the others in this method come
    // from m_state.
    const CodeViewOptions code = loadCodeViewOptions(m_state.SettingsPath);
    m_ui->ChkColour->setChecked(code.colour);
    m_ui->ChkLineNumbers->setChecked(code.lineNumbers);
    m_ui->ChkReferenceCounts->setChecked(code.referenceCounts);
    m_ui->cmbEncoding->clear();
    // The automatic entry carries no data, and save knows it by that. It is added first, so it
    // stays current unless the loop below finds the stored encoding.
    m_ui->cmbEncoding->addItem(QStringLiteral("自動"));
    for (const EncodingNames &e : choosableEncodings()) {
        m_ui->cmbEncoding->addItem(QString::fromUtf8(e.displayName.data(),
                                                     static_cast<qsizetype>(e.displayName.size())),
                                   static_cast<int>(e.encoding));
        // The entry just added is the last one, hence count() - 1.
        if (code.encoding == e.encoding)
            m_ui->cmbEncoding->setCurrentIndex(m_ui->cmbEncoding->count() - 1);
    }

    const ListingStyle &style = m_state.listingStyle;
    m_ui->ChkPageHeader->setChecked(style.pageHeader);
    m_ui->ChkContinueShort->setChecked(style.continueShort);
    // The lists hold the choices in the order the enumerations name them.
    m_ui->cmbNumbers->setCurrentIndex(static_cast<int>(style.numbers));
    m_ui->cmbPaper->setCurrentIndex(static_cast<int>(style.paper));
    m_ui->ChkLandscape->setChecked(style.landscape);
    m_ui->ChkTwoUp->setChecked(style.twoUp);
    // Three values share two boxes: Never clears both, Always ticks only the first, and Mono ticks
    // both.
    m_ui->ChkPrintColour->setChecked(style.colour != ListingColour::Never);
    m_ui->ChkPrintMono->setChecked(style.colour == ListingColour::Mono);
    // toggled fires only on a change, so a first box that was already unticked would not have
    // disabled the second one.
    m_ui->ChkPrintMono->setEnabled(m_ui->ChkPrintColour->isChecked());
    // Row 0 means no encoding is set, row 1 is CP932 and row 2 is UTF-8; save maps the rows back
    // by the same numbers.
    m_ui->cmbTextEncoding->setCurrentIndex(!style.textEncoding                    ? 0
                                           : *style.textEncoding == Encoding::Utf8 ? 2
                                                                                   : 1);

    // UseFontName is a position in FontNames, and the box was filled in that order, so the same
    // index serves both.
    m_ui->cmbFontName->setCurrentIndex(fontIndexWithin(o.UseFontName, m_state.FontNames.size()));
    // The list entry, when there is one, so the drop-down opens at the current size.
    const QString size = QString::number(o.UseFontSize);
    // findText gives -1 for a size not in the list; no entry is current then, and the edit text
    // set next shows the number alone.
    m_ui->cmbFontSize->setCurrentIndex(m_ui->cmbFontSize->findText(size));
    m_ui->cmbFontSize->setEditText(size);
    // Setting a value that a box already shows emits no signal, so the sample is brought up to
    // date here in any case.
    updateSample();
}

void OptSet::updateSample()
{
    // This runs while the user types, so the size may be empty or half finished at this point.
    const double points = samplePointSize(utf8(m_ui->cmbFontSize->currentText()));
    m_ui->lblSample->setFont(displayFont(utf8(m_ui->cmbFontName->currentText()), points));
    m_ui->lblSample->setText(kSampleText);
}

// Collects the controls without judging them: margins and font size stay as typed text, and the
// font is its row, -1 when none is current. save tests the margins before the result goes to
// SaveSettings.
OptionTexts OptSet::shownTexts() const
{
    OptionTexts t;
    t.Header = m_ui->Check1->isChecked();
    t.Paramator = m_ui->Check2->isChecked();
    t.ProcSort = m_ui->Check3->isChecked();
    t.ListNo = m_ui->Check4->isChecked();
    t.ProcPage = m_ui->Check5->isChecked();
    t.OutputDev = m_ui->Check6->isChecked();
    t.TMargin = utf8(m_ui->Text1->text());
    t.LMargin = utf8(m_ui->Text2->text());
    t.UseFontName = m_ui->cmbFontName->currentIndex();
    t.UseFontSize = utf8(m_ui->cmbFontSize->currentText());
    return t;
}

void OptSet::save()
{
    const OptionTexts texts = shownTexts();
    // A margin the page cannot take keeps the dialog open on its box.
    for (const auto &[side, box, text] :
         {std::tuple{MarginSide::Top, m_ui->Text1, &texts.TMargin},
          std::tuple{MarginSide::Left, m_ui->Text2, &texts.LMargin}}) {
        // Top comes first, so when both margins are out of range only the top one is reported, and
        // the left one at the next OK.
        if (marginAllowed(m_state.printer, side, typedOptionNumber(*text)))
            continue;
        m_reporter.showMessage(
            {marginRangeText(m_state.printer, side), kErrorMessageTitle, MessageIcon::Exclamation});
        box->setFocus();
        // With the whole entry selected, the next key typed replaces it.
        box->selectAll();
        return;
    }
    // A file that cannot be written has been reported; the new values apply regardless.
    SaveSettings(m_state.SettingsPath, m_state.FontNames, texts, m_state.options, m_reporter);
    // A reference, so the choices stay in m_code as well as going to the file.
    CodeViewOptions &code = m_code;
    code.colour = m_ui->ChkColour->isChecked();
    code.lineNumbers = m_ui->ChkLineNumbers->isChecked();
    // The automatic entry has no valid data, so code.encoding then keeps the value m_code already
    // holds.
    if (const QVariant page = m_ui->cmbEncoding->currentData(); page.isValid())
        code.encoding = static_cast<Encoding>(page.toInt());
    code.referenceCounts = m_ui->ChkReferenceCounts->isChecked();
    saveCodeViewOptions(m_state.SettingsPath, code, m_reporter);

    // Also a reference: the program's own listing style changes here, before the file is written.
    ListingStyle &style = m_state.listingStyle;
    style.pageHeader = m_ui->ChkPageHeader->isChecked();
    style.continueShort = m_ui->ChkContinueShort->isChecked();
    // The row number is cast straight to the enumeration, so a choice inserted in the list but not
    // at the same place in the enumeration would store the wrong value.
    style.numbers = static_cast<ListingNumbers>(m_ui->cmbNumbers->currentIndex());
    style.paper = static_cast<PaperSize>(m_ui->cmbPaper->currentIndex());
    style.landscape = m_ui->ChkLandscape->isChecked();
    style.twoUp = m_ui->ChkTwoUp->isChecked();
    // The first box decides: unticked, it gives Never even if the disabled second box still has
    // its tick.
    style.colour = !m_ui->ChkPrintColour->isChecked() ? ListingColour::Never
                   : m_ui->ChkPrintMono->isChecked()  ? ListingColour::Mono
                                                      : ListingColour::Always;
    const int text = m_ui->cmbTextEncoding->currentIndex();
    style.textEncoding = text == 2   ? std::optional<Encoding>(Encoding::Utf8)
                         : text == 1 ? std::optional<Encoding>(Encoding::Cp932)
                                     : std::nullopt;
    saveListingStyle(m_state.SettingsPath, style, m_reporter);
    accept();
}

bool OptSet::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must stand before the cast, since only key events are QKeyEvent objects.
    // Returning true ends the key press here, so the dialog does not see it; other keys go on to
    // the margin box.
    if ((watched == m_ui->Text1 || watched == m_ui->Text2) && event->type() == QEvent::KeyPress &&
        endsLine(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace tovrik
