#pragma once
// Work that grows with the input, run so that running out of memory is told, not an abort.

#include <new>
#include <stdexcept>
#include <utility>

namespace tovrik {

class Reporter;

/// Error 7 with the readers' text and title.
void reportOutOfMemory(Reporter &reporter);

/// Runs work. When memory runs out on the way (a container that cannot grow, a string too
/// long to make), the exception stops here instead of in the event loop, which would end
/// the program: error 7 is shown and false returned. Work must leave its window as it
/// found it, or empty, when it throws.
template<typename Work>
bool runWithMemoryGuard(Reporter &reporter, Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    reportOutOfMemory(reporter);
    return false;
}

} // namespace tovrik
