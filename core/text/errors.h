#pragma once
// Error numbers in the classic BASIC run-time numbering, and the texts the readers show.

#include <string>
#include <string_view>

namespace tovrik {

namespace err {
constexpr int None = 0;
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int StringTooLong = 14; // a section text over 32K
constexpr int UserInterrupt = 18;  // a read stopped by its progress hook; never shown
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIO = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int BadFileFormat = 321; // a file not made as its kind must be (a broken PDF)
} // namespace err

class Reporter;

/// The application's title, used for messages about errors met while reading a file.
inline constexpr const char *kAppTitle = "TovriV2";
/// The title of the messages that refuse what the user asked (no file chosen, nothing found).
inline constexpr const char *kErrorMessageTitle = "エラーメッセージ";

/// The largest section text, in bytes.
constexpr std::size_t kTextLimit = 32768;

/// The readers' message for error n: dedicated texts for 14, 53 and 76, and for 75 one per
/// reason (a folder, no regular file, a name too long; classifyPath looks again); the
/// generic one else. A path, when given, follows on a line of its own, as it is shown.
std::string readerErrorText(int n, std::string_view path = {});

/// text, then path (shown as displayPath shows it) on a line of its own; text alone for no
/// path. Every message about a file names it this way.
std::string withPathLine(std::string_view text, std::string_view path);

/// Shows readerErrorText(n, path) under kAppTitle, without an icon: how every reader tells
/// of an error it met.
void reportReaderError(Reporter &reporter, int n, std::string_view path = {});

/// "エラー " + n + " が発生しました."
std::string genericErrorText(int n);

/// Maps a C library errno after a failed open or read to the numbering above.
int errorFromErrno(int e);

} // namespace tovrik
