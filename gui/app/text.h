#pragma once
// Between the core's CP932 bytes and the widgets' QString, always through the one codec.

#include <QString>

#include <string>
#include <string_view>

namespace tovrik {

QString fromCp932(std::string_view bytes);
std::string toCp932(const QString &text);

/// Native file-system paths (std::string in the core) to and from QString.
QString fromNativePath(const std::string &path);
std::string toNativePath(const QString &path);

} // namespace tovrik
