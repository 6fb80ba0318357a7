/*
 * Converts between byte strings and QString, with UTF-8 as the step between: CP932 bytes and file
 * names become UTF-8 first, then Qt text.
 */
#include "gui/app/text.h"

#include "core/text/codec.h"

namespace tovrik {

namespace {
QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
} // namespace

QString fromCp932(std::string_view bytes)
{
    return fromUtf8(cp932ToUtf8(bytes));
}

std::string toCp932(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The view points into utf8, so that array must outlive the call.
    return utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString fromNativePath(std::string_view path)
{
    return fromUtf8(displayPath(path));
}

std::string toNativePath(const QString &path)
{
    return path.toStdString();
}

QByteArray nameData(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace tovrik
