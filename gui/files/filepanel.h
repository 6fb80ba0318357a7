#pragma once
// The file browser panel along the top of the main window: drive, folder tree, source files
// and "VIEW!". It works on the process's current folder and moves it.

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace tovrik {

class Workspace;
struct FolderEntry;

class FilePanel : public QWidget
{
    Q_OBJECT

public:
    explicit FilePanel(Workspace &workspace, QWidget *parent = nullptr);

    /// The drives Drive1 offers (root paths); the current one is chosen by the current folder.
    void setDrives(std::vector<std::string> roots);
    /// Drive1 changed, and M_FListShow: to the root of the drive shown, then the lists.
    void showDrive();
    /// The lists of the current folder, which stays where it is.
    void showCurrentFolder();
    /// An entry of cboDirList chosen: the root stays, "[..]" goes up, a folder goes in.
    void chooseFolderEntry(int index);
    /// FileName = the current folder + the name chosen in cboFileList.
    void ShowFullPath();
    /// VIEW!: asks for the path in FileName to be opened as the list window would.
    void openFileName();

    /// The path in FileName, with the bytes of a name that is not UTF-8 kept.
    std::string fileNamePath() const;

signals:
    void openRequested(const std::string &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Moves the current folder to folder when it can be listed, then fills the lists.
    bool goTo(const std::string &folder);
    void FillFolderLists(const std::vector<FolderEntry> &entries);
    void placeControls();

    Workspace &m_workspace;
    std::vector<std::string> m_roots;
    std::string m_fileNameBytes;
    QPushButton *m_view;
    QLineEdit *m_fileName;
    QComboBox *m_fileList;
    QLineEdit *m_dirName;
    QComboBox *m_dirList;
    QComboBox *m_drive;
    QFrame *m_line;
};

} // namespace tovrik
