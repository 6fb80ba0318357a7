#pragma once
// Between the core's CP932 bytes and the widgets' QString, always through the one codec.

#include <QString>

#include <string>
#include <string_view>

namespace tovrik {

QString fromCp932(std::string_view bytes);
std::string toCp932(const QString &text);

/// A native file-system path (std::string in the core) as text to show: see displayPath.
/// Only for captions and messages; a file is always opened by the bytes it was given.
QString fromNativePath(const std::string &path);
/// A path typed or chosen in a dialog as the file system's bytes.
std::string toNativePath(const QString &path);

} // namespace tovrik
