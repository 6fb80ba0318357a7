#pragma once
// Reading a file into memory and cutting it into lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// One line of a text file, without its end mark.
struct Line
{
    std::string_view text;
    std::size_t offset = 0; ///< byte offset of the line's start in the file
    int endLength = 0;      ///< bytes of the end mark: 0 (last line), 1 (LF or CR) or 2 (CR LF)
};

/// Splits at CR LF, LF or CR; the last line may lack an end mark. An empty input has no lines;
/// an input that ends with an end mark has no empty line after it.
std::vector<Line> splitLines(std::string_view bytes);

/// A whole file in memory, or the error number of the failure.
struct FileBytes
{
    std::string bytes;
    int error = 0;
    bool ok() const { return error == 0; }
};

/// Files larger than this are refused with error 7 rather than read.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

/// Reads a regular file whole. Folders, devices and pipes are refused (error 75) without
/// blocking; a missing file is 53, a missing folder on the way is 76.
FileBytes readWholeFile(const std::string &path);

/// Up to n bytes from the start of a regular file (same errors as readWholeFile).
FileBytes readFileHead(const std::string &path, std::size_t n);

} // namespace tovrik
