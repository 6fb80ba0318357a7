#include "gui/files/drops.h"

#include <QMimeData>
#include <QUrl>

namespace tovrik {

std::vector<std::string> droppedLocalFiles(const QMimeData *data)
{
    std::vector<std::string> out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The encoded path keeps a name's bytes even when they are not UTF-8.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty())
            out.push_back(path.toStdString());
    }
    return out;
}

} // namespace tovrik
