#pragma once
// The code view's options and the encoding a file is read in: keys of our own in the
// settings file, outside the [Option] section.

#include "core/text/encoding.h"

#include <optional>
#include <string>

namespace tovrik {

class Reporter;

struct CodeViewOptions
{
    bool colour = true;      ///< 色分け表示
    bool lineNumbers = true; ///< 行番号を表示
    bool referenceCounts = false; ///< 参照数を表示: a column in the procedure list
    /// 文字コード: a page, or nothing for 自動.
    std::optional<Encoding> encoding;

    bool operator==(const CodeViewOptions &) const = default;
};

/// What settingsPath holds; whatever is missing or unreadable takes its default.
CodeViewOptions loadCodeViewOptions(const std::string &settingsPath);

/// Writes the options to settingsPath (nothing when it is empty); failures are reported.
int saveCodeViewOptions(const std::string &settingsPath, const CodeViewOptions &options,
                        Reporter &reporter);

} // namespace tovrik
