#pragma once
// A place in a member's code that a result list points at: what the frame needs to open it
// in a code view with the hit selected.

#include <cstdint>
#include <string>

namespace tovrik {

struct CodePlace
{
    std::string path;       ///< the member's file (native)
    std::string procedure;  ///< the procedure's name (CP932); empty at module level
    std::uint32_t procedureLine = 0; ///< its header line, 0 at module level
    std::uint32_t line = 0;   ///< 1-based line of the file
    std::uint32_t column = 0; ///< bytes into the line
    std::uint32_t length = 0; ///< bytes
    std::string text;         ///< the line (CP932)
};

} // namespace tovrik
