/*
 * Gives the error numbers of errors.h their two ends: errorFromErrno turns a failed system call's
 * errno into a number, and readerErrorText turns a number into the Japanese message. The message
 * is a sentence from errorText with the path put below it by withPathLine, and reportReaderError
 * hands the result to a Reporter.
 */
#include "core/text/errors.h"

#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/textfile.h"

#include <cerrno>

namespace tovrik {

std::string genericErrorText(int n)
{
    return "エラー " + std::to_string(n) + " が発生しました.";
}

std::string withPathLine(std::string_view text, std::string_view path)
{
    std::string out(text);
    if (!path.empty()) {
        out += "\r\n";
        out += displayPath(path);
    }
    return out;
}

namespace {

std::string errorText(int n, std::string_view path)
{
    switch (n) {
    case err::StringTooLong:
        return "エラー 14: ファイル（プロシージャ）が３２Ｋを越えています.";
    case err::FileNotFound:
        return "エラー 53: ファイルが見つかりません.";
    case err::PathNotFound:
        return "エラー 76: パスが見つかりません.";
    case err::PathFileAccess:
        // One number stands for several reasons; what is at the path tells them apart.
        switch (path.empty() ? PathKind::Unknown : classifyPath(std::string(path))) {
        case PathKind::Folder:
            return "エラー 75: フォルダです.";
        case PathKind::NotRegular:
            return "エラー 75: 通常のファイルではありません.";
        case PathKind::NameTooLong:
            return "エラー 75: ファイル名が長すぎます.";
        default:
            break;
        }
        // Reached for 75 without a path, or when the path no longer shows one of the reasons
        // above; the text is then "エラー 75 が発生しました."
        break;
    default:
        break;
    }
    return genericErrorText(n);
}

} // namespace

std::string readerErrorText(int n, std::string_view path)
{
    return withPathLine(errorText(n, path), path);
}

void reportReaderError(Reporter &reporter, int n, std::string_view path)
{
    reporter.showMessage({readerErrorText(n, path), kAppTitle, MessageIcon::None});
}

// ENOENT alone cannot tell a missing file from a missing folder, so it gives 53 here; openRegular
// asks classifyPath first for that reason.
int errorFromErrno(int e)
{
    switch (e) {
    case ENOENT:
        return err::FileNotFound;
    case ENOTDIR:
        return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return err::PermissionDenied;
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return err::PathFileAccess;
    // The number readWholeFile also gives a file over its size limit.
    case ENOMEM:
    case EFBIG:
    case EOVERFLOW:
        return err::OutOfMemory;
    case ENOSPC:
    case EDQUOT:
        return err::DiskFull;
    case ENXIO:
    case ENODEV:
        return err::DeviceUnavailable;
    default:
        return err::DeviceIO;
    }
}

} // namespace tovrik
