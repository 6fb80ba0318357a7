#include "core/source/opensource.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/source/reader.h"
#include "core/text/errors.h"

namespace tovrik {

OpenedSource openSourceFile(const std::string &path, const OptionSettings &options,
                            Reporter &reporter, EncodingChoice encoding)
{
    OpenedSource opened;
    if (path.empty()) {
        reportNoFileSelected(reporter);
        return opened;
    }
    // A missing file or folder, or one that may not be read, is told as such before the
    // text check could call it no source.
    if (const int check = checkSourceFile(path); check != err::None) {
        opened.status = OpenStatus::Refused;
        opened.error = check;
        reportSourceRefusal(check, path, reporter);
        return opened;
    }
    const Encoding read = encodingOfFile(path, encoding);
    const ScanResult scan = ReadProcList(opened.table, path, options.ProcSort, reporter, 0, read);
    if (!scan.ok) {
        opened.status = OpenStatus::ReadFailed;
        opened.error = scan.error;
        return opened;
    }
    opened.status = OpenStatus::Opened;
    opened.encoding = read;
    opened.lineCount = scan.lineCount;
    opened.commentCount = scan.commentCount;
    return opened;
}

} // namespace tovrik
