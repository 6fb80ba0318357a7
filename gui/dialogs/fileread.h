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

class Workspace;
struct FolderEntry;

class FileRead : public QWidget
{
    Q_OBJECT

public:
    /// Starts at the process's current folder and its drive among roots.
    FileRead(Workspace &workspace, std::vector<std::string> roots, QWidget *parent = nullptr);
    ~FileRead() override;

    /// The folder the lists show (native bytes).
    const std::string &folder() const { return m_folder; }
    /// Shows folder in the folder and file lists and puts its placeholder into FileName.
    /// On failure the lists stay as they were, the user is told, and false comes back.
    bool changeFolder(const std::string &folder);
    /// The path OK opens: FileName's text, with the bytes of a name that is not UTF-8 kept.
    std::string chosenPath() const;
    /// OK: asks for the chosen path to be opened, then closes, also when it was refused.
    void openChosen();

signals:
    void openRequested(const std::string &path);

private:
    void chooseDrive(int index);
    void chooseType(int index);
    void fillFolderList(const std::vector<FolderEntry> &entries);
    void fillFileList(const std::vector<FolderEntry> &entries);
    void selectFile(QListWidgetItem *item);
    void setFileName(const std::string &path);
    void closeWindow();

    const std::unique_ptr<Ui::FileRead> m_ui;
    Workspace &m_workspace;
    std::vector<std::string> m_roots;
    std::string m_folder;
    std::string m_fileNameBytes; ///< what FileName shows, as bytes, until the user edits it
    std::vector<std::string> m_patterns;
};

} // namespace tovrik
