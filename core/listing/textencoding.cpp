/*
 * Sits between whatever produces a listing and a text file device, converting each line piece from
 * the current item's encoding to the chosen one by way of UTF-8. prepareItem sets the encoding
 * that the following emitLine calls decode from, so it must run before an item's lines. The other
 * calls go straight to the wrapped device, whose line end the constructors set.
 */
#include "core/listing/textencoding.h"

#include "core/listing/textdevice.h"
#include "core/text/errors.h"

namespace tovrik {

std::string_view textLineEnd(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? "\n" : "\r\n";
}

ReencodingDevice::ReencodingDevice(TextFileDevice &device, Encoding from,
                                   std::optional<Encoding> to)
    : m_device(device), m_from(from), m_to(to)
{
    device.setLineEnd(to ? textLineEnd(*to) : std::string_view("\r\n"));
}

ReencodingDevice::ReencodingDevice(std::unique_ptr<TextFileDevice> device, Encoding from,
                                   std::optional<Encoding> to)
    : m_owned(std::move(device)), m_device(*m_owned), m_from(from), m_to(to)
{
    // The parameter has been moved from by now, so the device is reached through m_device. That
    // reference can bind to *m_owned because m_owned is declared first and so initialized first.
    m_device.setLineEnd(to ? textLineEnd(*to) : std::string_view("\r\n"));
}

std::unique_ptr<ListingDevice> ReencodingDevice::groupDevice() const
{
    return std::make_unique<ReencodingDevice>(m_device.laidOutApart(), m_from, m_to);
}

int ReencodingDevice::takeGroups(ListingDevice &laidOut)
{
    auto *group = dynamic_cast<ReencodingDevice *>(&laidOut);
    // The inner device is handed its own kind, not this wrapper; any other kind of device is
    // refused.
    return group ? m_device.takeGroups(group->m_device) : err::InvalidCall;
}

void ReencodingDevice::prepareJob(const ListingJob &job)
{
    m_device.prepareJob(job);
}

int ReencodingDevice::startJob()
{
    return m_device.startJob();
}

int ReencodingDevice::prepareItem(const ListingItemInfo &item)
{
    m_from = item.encoding;
    if (!m_to || *m_to == item.encoding)
        return m_device.prepareItem(item);
    // The copy announces the encoding that emitLine will deliver, not the one the item is stored
    // in.
    ListingItemInfo reencoded = item;
    reencoded.encoding = *m_to;
    return m_device.prepareItem(reencoded);
}

std::unique_ptr<ListingDevice> ReencodingDevice::pageCounter() const
{
    return m_device.pageCounter();
}

int ReencodingDevice::pageCount() const
{
    return m_device.pageCount();
}

int ReencodingDevice::emitLine(LinePieces pieces)
{
    if (!m_to || m_from == *m_to)
        return m_device.emitLine(pieces);
    m_texts.clear();
    for (const std::string_view piece : pieces) {
        std::string text = decodeToUtf8(m_from, piece);
        m_texts.push_back(*m_to == Encoding::Utf8 ? std::move(text) : encodeFromUtf8(*m_to, text));
    }
    // Views are taken only once m_texts is complete: a push_back that reallocates would leave
    // earlier views of short strings dangling.
    m_views.assign(m_texts.begin(), m_texts.end());
    return m_device.emitLine(m_views);
}

int ReencodingDevice::endOfItem()
{
    return m_device.endOfItem();
}

int ReencodingDevice::finishJob()
{
    return m_device.finishJob();
}

void ReencodingDevice::abortJob()
{
    m_device.abortJob();
}

} // namespace tovrik
