#pragma once
// One member's part of the index: its definitions and the references of its code, read in
// one pass of the tokenizer over its lines. Resolution is the index's.

#include "core/index/projectindex.h"

namespace tovrik {

/// Fills member's definitions, procedures, references and names from bytes (the file's).
/// headersOnly: of procedures only their header lines, so no locals and no references in
/// their code; what the member's module-level and public names need, read at a fraction of
/// the cost.
void parseMember(MemberIndex &member, std::string_view bytes, CharStep step,
                 bool headersOnly = false);

} // namespace tovrik
