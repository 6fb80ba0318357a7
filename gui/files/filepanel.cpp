/*
 * Builds a strip with a drive list, a folder list, a source file list and an open button, all
 * working on the process's current folder. A choice in the drive or folder list ends in goTo,
 * which reads the target, makes it the current folder and refills both lists. A choice in the file
 * list puts a full path in the name box, and the button emits that path for the owner to open.
 * Names are shown as text, but their native bytes travel in item data and in m_fileNameBytes, so a
 * name that is not valid text still leads to its file.
 */
#include "gui/files/filepanel.h"

#include "core/files/drives.h"
#include "core/files/filetypes.h"
#include "core/files/folderlists.h"
#include "core/reporter.h"
#include "core/text/errors.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/text.h"
#include "gui/app/workspace.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <filesystem>

namespace tovrik {

namespace {

// QComboBox::addItem stores its user data under Qt::UserRole, so this has to stay that role for
// bytesOf to find what the add functions put there.
constexpr int kBytesRole = Qt::UserRole;

// An index outside the list has no data and gives an empty string.
std::string bytesOf(const QComboBox *box, int index)
{
    return box->itemData(index, kBytesRole).toByteArray().toStdString();
}

void addEntry(QComboBox *box, const std::string &bytes)
{
    box->addItem(fromNativePath(bytes), nameData(bytes));
}

/// A cboDirList entry: the tree glyph is ours (UTF-8), the folder's name the file system's.
void addFolderEntry(QComboBox *box, const std::string &entry)
{
    // The name is the tail of the entry, so the glyph is whatever stands before it: a 9-byte entry
    // with a 5-byte name has a 4-byte glyph. The item data keeps the whole entry, glyph included,
    // which is why chooseFolderEntry has to pass it through folderOfEntry again.
    const std::string name = folderOfEntry(entry);
    const std::string_view glyph = std::string_view(entry).substr(0, entry.size() - name.size());
    box->addItem(QString::fromUtf8(glyph.data(), static_cast<qsizetype>(glyph.size())) +
                     fromNativePath(name),
                 nameData(entry));
}

QRect twipRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace

FilePanel::FilePanel(Workspace &workspace, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_view(new QPushButton(QStringLiteral("VIEW!"), this)),
      m_fileName(new QLineEdit(this)), m_fileList(new QComboBox(this)),
      m_dirName(new QLineEdit(this)), m_dirList(new QComboBox(this)),
      m_drive(new QComboBox(this)), m_line(new QFrame(this))
{
    setObjectName("Picture1");
    m_view->setObjectName("cmdFileRead");
    m_fileName->setObjectName("FileName");
    m_fileList->setObjectName("cboFileList");
    m_dirName->setObjectName("DirName");
    m_dirList->setObjectName("cboDirList");
    m_drive->setObjectName("Drive1");
    m_line->setObjectName("Line1");
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Plain);
    for (QComboBox *list : {m_fileList, m_dirList, m_drive}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        list->view()->setTextElideMode(Qt::ElideNone);
        giveGlyphsRoom(list);
    }
    // The boxes lie over their lists' text, so each list shows only its arrow.
    m_fileName->raise();
    m_dirName->raise();
    setFixedHeight(twipsToPixels(435));
    placeControls();

    // The drives are filled in before the signals are connected. Later refills are quiet too,
    // because activated is emitted for a user's choice and not for setCurrentIndex, so filling a
    // list never starts another folder change.
    setDrives(listDrives());

    connect(m_drive, &QComboBox::activated, this, [this] { showDrive(); });
    connect(m_dirList, &QComboBox::activated, this, &FilePanel::chooseFolderEntry);
    connect(m_fileList, &QComboBox::activated, this, [this] { ShowFullPath(); });
    // textEdited comes from typing, not from setText. ShowFullPath can therefore set the text and
    // keep the bytes, while the first edit by hand drops them and makes the typed text count.
    connect(m_fileName, &QLineEdit::textEdited, this, [this] { m_fileNameBytes.clear(); });
    connect(m_view, &QPushButton::clicked, this, &FilePanel::openFileName);
}

void FilePanel::placeControls()
{
    QStyleOptionComboBox option;
    option.initFrom(m_fileList);
    // The arrow's width depends on the style, so it is asked for; 180 twips is the least that is
    // left uncovered.
    const int arrow = std::max(twipsToPixels(180),
                               style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxArrow, m_fileList)
                                   .width());
    const QRect view = twipRect(60, 60, 555, 300);
    m_view->setGeometry(view.x(), view.y(), std::max(view.width(), m_view->sizeHint().width()),
                        view.height());
    // The three boxes share the strip in their design proportions, never narrower than
    // designed: a deep folder or a long name needs the room of a wide screen.
    constexpr int designs[] = {3795, 1995, 1035};
    constexpr int gap = 105; // twips
    const int left = m_view->geometry().right() + 1 - twipsToPixels(15);
    // Besides the gaps between the boxes, one more gap and a 60 twip margin are kept free at the
    // right: 60 + 3 * 105 = 375 twips in all.
    const int room = width() - left - twipsToPixels(60 + 3 * gap);
    const int total = designs[0] + designs[1] + designs[2];
    int x = left;
    QComboBox *boxes[] = {m_fileList, m_dirList, m_drive};
    for (int i = 0; i < 3; ++i) {
        // Multiplying before dividing keeps the integer share from falling to 0. The designs add
        // up to 6825, so a room of 1365 pixels is split into 759, 399 and 207, unless a design
        // width is larger.
        const int w = std::max(twipsToPixels(designs[i]), room * designs[i] / total);
        boxes[i]->setGeometry(x, twipsToPixels(60), w, twipsToPixels(300));
        x += w + twipsToPixels(gap);
    }
    m_fileName->setGeometry(m_fileList->x(), m_fileList->y(), m_fileList->width() - arrow,
                            m_fileList->height());
    m_dirName->setGeometry(m_dirList->x(), m_dirList->y(), m_dirList->width() - arrow,
                           m_dirList->height());
    m_line->setGeometry(0, twipsToPixels(420), width(), 1);
}

void FilePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void FilePanel::setDrives(std::vector<std::string> roots)
{
    m_roots = std::move(roots);
    m_drive->clear();
    for (const std::string &root : m_roots)
        addEntry(m_drive, root);
    m_drive->setCurrentIndex(static_cast<int>(currentDriveIndex(m_roots, currentFolder())));
    // The drop-down shows whole paths, wider than the box.
    m_drive->view()->setMinimumWidth(m_drive->view()->sizeHintForColumn(0) + 8);
}

void FilePanel::showDrive()
{
    // No drive is selected when the list is empty.
    if (m_drive->currentIndex() < 0)
        return;
    const std::string root = bytesOf(m_drive, m_drive->currentIndex());
    // A drive that is not ready is reported here and goTo is not reached, so the current folder
    // and the lists stay as they were.
    if (checkDrive(root) != err::None) {
        m_workspace.reporter().showMessage({driveNotReadyText(root), kAppTitle, MessageIcon::None});
        return;
    }
    goTo(root);
}

void FilePanel::showCurrentFolder()
{
    goTo(currentFolder());
}

void FilePanel::chooseFolderEntry(int index)
{
    if (index < 0)
        return;
    const std::string here = currentFolder();
    // Entry 0 is the special one FillFolderLists asks for: the folder's own path at the top of a
    // drive, the parent entry elsewhere. Later entries are folders inside the current one.
    if (index == 0) {
        // The root's own path keeps the panel where it is; "[..]" goes up.
        goTo(bytesOf(m_dirList, 0) == kParentEntry ? parentFolder(here) : here);
        return;
    }
    goTo(pathInFolder(here, folderOfEntry(bytesOf(m_dirList, index))));
}

// Returns false after reporting the error, with the lists untouched; on success the process's
// current folder has changed too, which affects relative paths everywhere in the program.
bool FilePanel::goTo(const std::string &folder)
{
    // Read first: a folder that cannot be listed leaves the panel, and the process, as they were.
    const FolderRead read = readFolder(folder);
    if (!read.ok()) {
        reportReaderError(m_workspace.reporter(), read.error, folder);
        return false;
    }
    // A folder can be listable and still refuse to be entered, so this step has its own check. The
    // error_code form reports failure without throwing.
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        reportReaderError(m_workspace.reporter(), errorFromErrno(ec.value()), folder);
        return false;
    }
    // This comes after the move because FillFolderLists asks for the current folder itself rather
    // than being handed it.
    FillFolderLists(read.entries);
    return true;
}

void FilePanel::FillFolderLists(const std::vector<FolderEntry> &entries)
{
    const std::string here = currentFolder();
    const FolderLists lists =
        buildFolderLists(entries, isTopOfDrive(m_roots, here, homeFolder()) ? here : kParentEntry);
    m_dirList->clear();
    m_fileList->clear();
    for (const std::string &entry : lists.dirs)
        addFolderEntry(m_dirList, entry);
    for (const std::string &name : lists.files)
        addEntry(m_fileList, name);
    // QComboBox selects the first item added to an empty list. Setting -1 leaves nothing chosen,
    // and ShowFullPath ignores that index.
    m_dirList->setCurrentIndex(-1);
    m_fileList->setCurrentIndex(-1);
    // The end of a deep path is where one is; the whole path is the tip.
    m_dirName->setText(fromNativePath(here));
    m_dirName->setCursorPosition(static_cast<int>(m_dirName->text().size()));
    m_dirName->setToolTip(m_dirName->text());
}

void FilePanel::ShowFullPath()
{
    const int index = m_fileList->currentIndex();
    if (index < 0)
        return;
    m_fileNameBytes = pathInFolder(currentFolder(), bytesOf(m_fileList, index));
    m_fileName->setText(fromNativePath(m_fileNameBytes));
}

std::string FilePanel::fileNamePath() const
{
    // The bytes are set only while the box shows a name picked from the list; otherwise the text
    // is converted back to a native path.
    if (!m_fileNameBytes.empty())
        return m_fileNameBytes;
    return toNativePath(m_fileName->text());
}

void FilePanel::openFileName()
{
    emit openRequested(fileNamePath());
}

} // namespace tovrik
