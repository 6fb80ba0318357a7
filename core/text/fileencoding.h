#pragma once
// The one place a file's encoding is decided: what the user chose (a page, or detection),
// and for detection the file's first bytes, read once per file.

#include "core/text/encoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrik {

/// A page the user chose, or nothing for detection ("自動").
using EncodingChoice = std::optional<Encoding>;

/// "auto" (any case) for detection, else what encodingFromName takes; nothing for a name
/// that is neither.
std::optional<EncodingChoice> encodingChoiceFromName(std::string_view name);

/// "auto", or the page's name as encodingFromName reads it back.
std::string_view encodingChoiceName(EncodingChoice choice);

/// The encoding bytes (a file's start: kDetectionPrefix is enough) are read in: the chosen
/// page, else detectEncoding's answer.
Encoding resolveEncoding(EncodingChoice choice, std::string_view prefix);

/// resolveEncoding for the file at path, reading its start only when detection needs it.
/// A file that cannot be read is CP932 here; its reader tells why.
Encoding encodingOfFile(const std::string &path, EncodingChoice choice);

/// The bytes' text as UTF-8: the byte-order mark dropped, the rest decoded as encoding.
std::string fileTextToUtf8(Encoding encoding, std::string_view bytes);

} // namespace tovrik
