#pragma once
// How a caller names the section it wants beside the entry's name.

#include <cstddef>

namespace tovrik {

/// An occurrence that asks for the first section of a name, wherever its entry stands: what
/// a name typed by a user means. Other occurrences count the list's entries of that name
/// from 0, in file order.
inline constexpr std::size_t kFirstOfName = static_cast<std::size_t>(-1);

} // namespace tovrik
