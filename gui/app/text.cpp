#include "gui/app/text.h"

#include "core/text/codec.h"

#include <QFile>

namespace tovrik {

QString fromCp932(std::string_view bytes)
{
    const std::string utf8 = cp932ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toCp932(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString fromNativePath(const std::string &path)
{
    return QString::fromStdString(displayPath(path));
}

std::string toNativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace tovrik
