#pragma once
// Tags files for editors, from the project index: the extended ctags format vim and
// readtags read, and Emacs' TAGS. Names are written in UTF-8; the address is the line
// number, so an editor lands on the line whatever encoding it reads the source in.

#include "core/index/projectindex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovrik {

/// One definition an editor can jump to.
struct TagEntry
{
    std::string name;      ///< UTF-8
    std::string file;      ///< the path as the tags file names it (native bytes)
    std::string scope;     ///< the member's name, UTF-8
    std::string signature; ///< "(ByVal a As Long)", UTF-8; empty when the kind has none
    std::string linePrefix; ///< the line up to the name's end, UTF-8 (for Emacs)
    std::uint64_t lineOffset = 0; ///< byte offset of the line in its file
    std::uint32_t line = 0;
    DefKind kind = DefKind::Sub;
    bool fileLocal = false; ///< Private: seen only inside its member
};

/// The ctags kind letter and name of a definition kind; false for kinds that get no tag
/// (the member itself, type members, parameters, locals).
bool tagKindOf(DefKind kind, char &letter, const char *&name);

/// How a tags file at tagsFile names path: relative to the tags file's folder when the path
/// lies below it, else as given (made absolute when it is relative to another folder than
/// the tags file's). An empty tagsFile (standard output) keeps every path as given.
std::string tagFilePath(const std::string &path, const std::string &tagsFile);

/// Every definition worth a tag, in member order. The members' files are read again for the
/// header lines (signatures, and with patterns Emacs' line prefixes and offsets); a member
/// that cannot be read keeps its tags without them.
std::vector<TagEntry> collectTags(const ProjectIndex &index, const std::string &tagsFile,
                                  bool patterns = false);

/// The extended-format tags file, sorted by name (bytes), header lines first.
std::string ctagsText(std::vector<TagEntry> tags);

/// The Emacs TAGS file: one section per file, in member order.
std::string etagsText(const std::vector<TagEntry> &tags);

} // namespace tovrik
