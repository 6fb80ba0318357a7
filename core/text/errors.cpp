#include "core/text/errors.h"

#include "core/reporter.h"

#include <cerrno>

namespace tovrik {

std::string genericErrorText(int n)
{
    return "エラー " + std::to_string(n) + " が発生しました.";
}

std::string readerErrorText(int n)
{
    switch (n) {
    case err::StringTooLong:
        return "エラー 14: ファイル（プロシージャ）が３２Ｋを越えています.";
    case err::FileNotFound:
        return "エラー 53: ファイルが見つかりません.";
    case err::PathNotFound:
        return "エラー 76: パスが見つかりません.";
    default:
        return genericErrorText(n);
    }
}

void reportReaderError(Reporter &reporter, int n)
{
    reporter.showMessage({readerErrorText(n), kAppTitle, MessageIcon::None});
}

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
