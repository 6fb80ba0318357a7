#pragma once
// The text file of a listing in the encoding the user chose for it, whatever the source's.

#include "core/listing/listing.h"
#include "core/text/encoding.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

class TextFileDevice;

/// What ends a text listing's lines in encoding: LF for UTF-8 (for Linux tools), CR LF for
/// the rest.
std::string_view textLineEnd(Encoding encoding);

/// Hands lines in the source's encoding (from) to a text file in another (to); the file's
/// line end follows to. Lines already in to, or every line when to is nothing (the
/// source's own bytes, with CR LF), go through as they are.
class ReencodingDevice : public ListingDevice
{
public:
    ReencodingDevice(TextFileDevice &device, Encoding from, std::optional<Encoding> to);
    /// The same over a device of its own.
    ReencodingDevice(std::unique_ptr<TextFileDevice> device, Encoding from,
                     std::optional<Encoding> to);
    void prepareJob(const ListingJob &job) override;
    int startJob() override;
    /// Each item comes in its own bytes; the file gets them all in to.
    int prepareItem(const ListingItemInfo &item) override;
    std::unique_ptr<ListingDevice> pageCounter() const override;
    int pageCount() const override;
    int emitLine(LinePieces pieces) override;
    bool drawsInks() const override { return false; }
    int endOfItem() override;
    int finishJob() override;
    void abortJob() override;
    std::unique_ptr<ListingDevice> groupDevice() const override;
    int takeGroups(ListingDevice &laidOut) override;

private:
    std::unique_ptr<TextFileDevice> m_owned;
    TextFileDevice &m_device;
    Encoding m_from;
    std::optional<Encoding> m_to;
    std::vector<std::string> m_texts;
    std::vector<std::string_view> m_views;
};

} // namespace tovrik
