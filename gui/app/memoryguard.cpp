/*
 * Shows the out-of-memory message, which runWithMemoryGuard calls for after the failed work has
 * unwound.
 */
#include "gui/app/memoryguard.h"

#include "core/reporter.h"
#include "core/text/errors.h"

namespace tovrik {

void reportOutOfMemory(Reporter &reporter)
{
    reporter.showMessage({readerErrorText(err::OutOfMemory), kAppTitle, MessageIcon::None});
}

} // namespace tovrik
