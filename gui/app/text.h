#pragma once
// Between the core's bytes and the widgets' QString, always through the one codec.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace tovrik {

QString fromCp932(std::string_view bytes);
std::string toCp932(const QString &text);

/// A file name or path (the file system's bytes, as the core keeps them) as text to show:
/// UTF-8 as it is, CP932 decoded, other bytes marked (see displayPath). Every caption, list
/// and box that shows a file name uses it; a shown name is never turned back into bytes
/// to open the file: item data keeps the bytes (nameData).
QString fromNativePath(std::string_view path);
/// A path the user typed as the file system's bytes (UTF-8).
std::string toNativePath(const QString &path);
/// A file name's bytes as they ride along in item data, whatever they show as.
QByteArray nameData(std::string_view bytes);

} // namespace tovrik
