#pragma once
// One member's part of the index: its definitions and the references of its code, read in
// one pass of the tokenizer over its lines. Resolution is the index's.

#include "core/index/projectindex.h"

namespace tovrik {

/// Fills member's definitions, procedures, references and names from bytes (the file's).
void parseMember(MemberIndex &member, std::string_view bytes, CharStep step);

} // namespace tovrik
