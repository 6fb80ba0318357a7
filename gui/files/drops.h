#pragma once
// What a drop on the main window brings: the local files, in the order they were dropped.

#include <string>
#include <vector>

class QMimeData;

namespace tovrik {

/// The local file paths of a drop, whole and as the file system spells them (bytes that are
/// not UTF-8 included). Web addresses and plain text give nothing.
std::vector<std::string> droppedLocalFiles(const QMimeData *data);

} // namespace tovrik
