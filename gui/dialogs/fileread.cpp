#include "gui/dialogs/fileread.h"

#include "core/files/drives.h"
#include "core/files/filetypes.h"
#include "core/files/folderlists.h"
#include "core/reporter.h"
#include "core/text/errors.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/glyphroom.h"
#include "gui/app/text.h"
#include "gui/app/typeahead.h"
#include "gui/app/workspace.h"

#include "ui_fileread.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace tovrik {

namespace {

constexpr int kPathRole = Qt::UserRole;

} // namespace

FileRead::FileRead(Workspace &workspace, std::vector<std::string> roots, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FileRead>()), m_workspace(workspace),
      m_roots(std::move(roots))
{
    m_ui->setupUi(this);
    // One fixed-pitch Japanese font for all of it: the type list's labels are padded by
    // columns, and a pattern after katakana would otherwise mix two fonts' "(*.".
    setFont(displayFont("ＭＳ ゴシック", 9));
    resize(designedSize(*this, 5925, 3135));
    giveGlyphsRoom(m_ui->Dir1);
    giveGlyphsRoom(m_ui->File1);
    giveGlyphsRoom(m_ui->Drive1);
    giveGlyphsRoom(m_ui->Cbo_FileType);
    jumpByTypedNames(m_ui->Dir1);
    jumpByTypedNames(m_ui->File1);

    for (const std::string &root : m_roots)
        m_ui->Drive1->addItem(fromNativePath(root), nameData(root));
    const std::string here = currentFolder();
    const std::string start = here.empty() ? std::string("/") : here;
    m_ui->Drive1->setCurrentIndex(static_cast<int>(currentDriveIndex(m_roots, start)));

    for (const std::string &entry : fileTypeEntries())
        m_ui->Cbo_FileType->addItem(QString::fromStdString(entry));
    m_ui->Cbo_FileType->setCurrentIndex(0);
    // The box is narrower than its entries; the drop-down shows them whole.
    m_ui->Cbo_FileType->view()->setMinimumWidth(m_ui->Cbo_FileType->view()->sizeHintForColumn(0) + 8);
    m_patterns = patternsOf(FilterFromType(m_ui->Cbo_FileType->currentText().toStdString()));

    // The lists start at the process's folder; FileName stays empty until a folder change.
    m_folder = start;
    const FolderRead read = readFolder(start);
    fillFolderList(read.entries);
    fillFileList(read.entries);

    connect(m_ui->Drive1, &QComboBox::activated, this, &FileRead::chooseDrive);
    connect(m_ui->Cbo_FileType, &QComboBox::activated, this, &FileRead::chooseType);
    connect(m_ui->Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QByteArray path = item->data(kPathRole).toByteArray();
        changeFolder(path.toStdString());
    });
    connect(m_ui->File1, &QListWidget::itemClicked, this, &FileRead::selectFile);
    connect(m_ui->File1, &QListWidget::currentItemChanged, this, &FileRead::selectFile);
    connect(m_ui->File1, &QListWidget::itemDoubleClicked, this, [this] { openChosen(); });
    connect(m_ui->FileName, &QLineEdit::textEdited, this, [this] { m_fileNameBytes.clear(); });
    connect(m_ui->Cmd_Read, &QPushButton::clicked, this, &FileRead::openChosen);
    // A child window has no default button of its own: Enter in the name box stands for it.
    connect(m_ui->FileName, &QLineEdit::returnPressed, this, &FileRead::openChosen);
    connect(m_ui->Cmd_Cancel, &QPushButton::clicked, this, &FileRead::closeWindow);
}

FileRead::~FileRead() = default;

void FileRead::chooseDrive(int index)
{
    if (index < 0 || index >= static_cast<int>(m_roots.size()))
        return;
    const std::string &root = m_roots[static_cast<std::size_t>(index)];
    if (checkDrive(root) != err::None) {
        // The drive box keeps the new choice; the folder list stays where it was.
        m_workspace.reporter().showMessage({driveNotReadyText(root), kAppTitle, MessageIcon::None});
        return;
    }
    changeFolder(root);
}

void FileRead::chooseType(int index)
{
    m_patterns = patternsOf(FilterFromType(m_ui->Cbo_FileType->itemText(index).toStdString()));
    // A new pattern lists the folder afresh, as it is now.
    const FolderRead read = readFolder(m_folder);
    if (read.ok())
        fillFileList(read.entries);
}

bool FileRead::changeFolder(const std::string &folder)
{
    const FolderRead read = readFolder(folder);
    if (!read.ok()) {
        reportReaderError(m_workspace.reporter(), read.error, folder);
        return false;
    }
    // One spelling per folder, so the path down from the drive's root is found.
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    m_folder = normal;
    fillFolderList(read.entries);
    fillFileList(read.entries);
    setFileName(pathInFolder(m_folder, kPlaceholderName));
    return true;
}

void FileRead::fillFolderList(const std::vector<FolderEntry> &entries)
{
    // Like a folder list box: the path from the drive's root down, then the subfolders.
    QListWidget *list = m_ui->Dir1;
    list->clear();
    // Up to the drive's top: the home folder is a shortcut, above which "/" goes on.
    const std::string home = homeFolder();
    std::vector<std::string> chain;
    for (std::string p = m_folder; ; p = parentFolder(p)) {
        chain.insert(chain.begin(), p);
        if (p == "/" || isTopOfDrive(m_roots, p, home))
            break;
    }
    int depth = 0;
    for (const std::string &p : chain) {
        const std::string name = depth == 0 ? p : std::filesystem::path(p).filename().string();
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + fromNativePath(name));
        item->setData(kPathRole, nameData(p));
        list->addItem(item);
        ++depth;
    }
    list->setCurrentRow(list->count() - 1);
    for (const std::string &name : sortedNames(entries, true)) {
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + fromNativePath(name));
        item->setData(kPathRole, nameData(pathInFolder(m_folder, name)));
        list->addItem(item);
    }
}

void FileRead::fillFileList(const std::vector<FolderEntry> &entries)
{
    QListWidget *list = m_ui->File1;
    list->blockSignals(true);
    list->clear();
    for (const std::string &name : sortedNames(entries, false)) {
        if (!matchesPatterns(name, m_patterns))
            continue;
        auto *item = new QListWidgetItem(fromNativePath(name));
        item->setData(kPathRole, nameData(name));
        list->addItem(item);
    }
    list->blockSignals(false);
}

void FileRead::selectFile(QListWidgetItem *item)
{
    if (!item)
        return;
    setFileName(pathInFolder(m_folder, item->data(kPathRole).toByteArray().toStdString()));
}

void FileRead::setFileName(const std::string &path)
{
    m_fileNameBytes = path;
    m_ui->FileName->setText(fromNativePath(path));
}

std::string FileRead::chosenPath() const
{
    if (!m_fileNameBytes.empty())
        return m_fileNameBytes;
    return toNativePath(m_ui->FileName->text());
}

void FileRead::openChosen()
{
    const std::string path = chosenPath();
    emit openRequested(path);
    closeWindow();
}

void FileRead::closeWindow()
{
    closeOwnWindow(*this);
}

} // namespace tovrik
