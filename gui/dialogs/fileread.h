#pragma once
// The open dialog: a child window of the main frame with drive, folder, file and type lists.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class FileRead;
}

class QListWidgetItem;

namespace tovrik {

class BaseForm;
struct FolderEntry;

class FileRead : public QWidget
{
    Q_OBJECT

public:
    /// Starts at the process's current folder and its drive among roots.
    FileRead(BaseForm &main, std::vector<std::string> roots, QWidget *parent = nullptr);
    ~FileRead() override;

    /// The folder the lists show (native bytes).
    const std::string &folder() const { return m_folder; }
    /// Shows folder in the folder and file lists and puts its placeholder into FileName.
    /// On failure the lists stay as they were, the user is told, and false comes back.
    bool changeFolder(const std::string &folder);
    /// The path OK opens: FileName's text, with the bytes of a name that is not UTF-8 kept.
    std::string chosenPath() const;
    /// OK: opens the chosen path, then closes, also when the opener refused it.
    void openChosen();

private:
    void chooseDrive(int index);
    void chooseType(int index);
    void fillFolderList(const std::vector<FolderEntry> &entries);
    void fillFileList(const std::vector<FolderEntry> &entries);
    void selectFile(QListWidgetItem *item);
    void setFileName(const std::string &path);
    void closeWindow();

    const std::unique_ptr<Ui::FileRead> m_ui;
    BaseForm &m_main;
    std::vector<std::string> m_roots;
    std::string m_folder;
    std::string m_fileNameBytes; ///< what FileName shows, as bytes, until the user edits it
    std::vector<std::string> m_patterns;
};

/// M_Open: shows the open dialog at the top-left of the document area, or brings the one
/// already open to the front.
FileRead *showOpenDialog(BaseForm &main);

} // namespace tovrik
