#pragma once
// File names in widgets: shown as UTF-8 (replacement characters where they are not), and
// carried in item data as the file system's bytes, so every name still opens.

#include <QByteArray>
#include <QString>

#include <string>

namespace tovrik {

inline QString shownName(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray nameBytes(const std::string &bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace tovrik
