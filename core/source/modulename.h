#pragma once
// A module's VB name as its file writes it: Attribute VB_Name = "Name".

#include <optional>
#include <string_view>

namespace tovrik {

/// The name an Attribute line gives the module (the bytes between its quotes); nothing for
/// any other line, and for Attribute X.VB_Name of a member.
std::optional<std::string_view> moduleNameOfAttribute(std::string_view line);

/// The VB_Name of the file's bytes, from its head (the attributes come before any code);
/// nothing when it has none there.
std::optional<std::string_view> moduleNameOf(std::string_view bytes);

} // namespace tovrik
