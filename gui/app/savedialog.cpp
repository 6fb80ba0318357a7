/*
 * Asks for a file name to save under and remembers the folder of the last listing in the program's
 * settings file. rememberListingFolder stores the folder that folderOfSaveName works out, and
 * listingStart reads it back to propose a full path.
 */
#include "gui/app/savedialog.h"

#include "core/files/folderlists.h"
#include "core/programstate.h"
#include "core/settings/settingsfile.h"
#include "gui/app/text.h"

#include <QFileDialog>
#include <QSettings>

#include <filesystem>

namespace tovrik {

namespace {

constexpr const char *kListingFolderKey = "ListingFolder";

/// Qt's file dialog writes its history to QtProject.conf in the user's configuration folder
/// whenever one closes. The program writes no settings file but its own: Qt's user settings
/// are pointed where no file can be made.
void keepQtSettingsOut()
{
    // Runs once, and must do so before the first dialog; setPath holds for the whole process.
    // /dev/null is no directory, so nothing can be created below it.
    static const bool done = [] {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)done;
}

} // namespace

std::string lastListingFolder(const ProgramState &state)
{
    return readOwnSetting(state.SettingsPath, kWindowsSection, kListingFolderKey);
}

QString listingStart(const ProgramState &state, const QString &name)
{
    const std::string folder = lastListingFolder(state);
    // With no folder stored, or one deleted since, the bare name is proposed.
    if (folder.empty() || !std::filesystem::is_directory(folder))
        return name;
    return fromNativePath((std::filesystem::path(folder) / toNativePath(name)).string());
}

void rememberListingFolder(const ProgramState &state, const std::string &path)
{
    writeOwnSetting(state.SettingsPath, kWindowsSection, kListingFolderKey,
                    folderOfSaveName(path));
}

std::string folderOfSaveName(const std::string &name)
{
    namespace fs = std::filesystem;
    const fs::path typed(name);
    // A bare "a.txt" leaves this empty, which counts as relative and so becomes the current
    // folder.
    fs::path folder = typed.has_parent_path() ? typed.parent_path() : fs::path();
    if (folder.is_relative())
        folder = fs::path(currentFolder()) / folder;
    // Works on the text alone, without resolving links. In /home/work, "lists/../a.txt" normalizes
    // to "/home/work/", and the loop drops the trailing slash; the size test keeps the root "/".
    std::string out = folder.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

QString askSaveFileName(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter, bool confirmOverwrite)
{
    keepQtSettingsOut();
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    // Returns an empty string when the user cancels.
    return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, options);
}

} // namespace tovrik
