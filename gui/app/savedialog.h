#pragma once
// The save dialog of the file choosers: Qt's own, which keeps nothing anywhere; the folder it
// starts in is the program's to remember, in TOVRIK.INI.

#include <QString>

#include <string>

class QWidget;

namespace tovrik {

struct ProgramState;

/// The folder a listing was last saved to, or empty when none is remembered.
std::string lastListingFolder(const ProgramState &state);
/// Where a save dialog for a listing starts: name in the last listing folder, else name.
QString listingStart(const ProgramState &state, const QString &name);
/// Remembers the folder of path (a file a listing is saved to) for the next listing.
void rememberListingFolder(const ProgramState &state, const std::string &path);

/// The folder a name typed for a listing file lands in: its own folder when it has one
/// (relative to the current folder), else the current folder. Native bytes.
std::string folderOfSaveName(const std::string &name);

/// Asks for a file to save to, starting at start (a folder, or a path whose name is offered),
/// showing only names that filter allows. An empty string when cancelled.
QString askSaveFileName(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter, bool confirmOverwrite = true);

} // namespace tovrik
