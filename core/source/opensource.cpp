#include "core/source/opensource.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/source/reader.h"
#include "core/text/errors.h"
#include "core/text/textfile.h"

namespace tovrik {

namespace {

/// What the scan in read gave, into opened.
void scanned(OpenedSource &opened, const ScanResult &scan, Encoding read)
{
    if (!scan.ok) {
        opened.status = OpenStatus::ReadFailed;
        opened.error = scan.error;
        return;
    }
    opened.status = OpenStatus::Opened;
    opened.encoding = read;
    opened.lineCount = scan.lineCount;
    opened.commentCount = scan.commentCount;
}

} // namespace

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
    scanned(opened, ReadProcList(opened.table, path, options.ProcSort, reporter, 0, read), read);
    return opened;
}

OpenedSource openSourceBytes(const std::string &path, const FileBytes &file,
                             const OptionSettings &options, Reporter &reporter,
                             EncodingChoice encoding)
{
    OpenedSource opened;
    if (path.empty()) {
        reportNoFileSelected(reporter);
        return opened;
    }
    // The bytes as read, a byte-order mark and all: the text check and detection look at it.
    const std::string_view whole =
        file.ok() ? std::string_view(file.buffer.data(),
                                     static_cast<std::size_t>(file.bytes.data() + file.bytes.size() -
                                                              file.buffer.data()))
                  : std::string_view();
    int check = checkSourceHead(path, whole);
    if (check == err::None && !file.ok())
        check = file.error;
    if (check != err::None) {
        opened.status = OpenStatus::Refused;
        opened.error = check;
        reportSourceRefusal(check, path, reporter);
        return opened;
    }
    const Encoding read = resolveEncoding(encoding, whole.substr(0, kDetectionPrefix + 1));
    scanned(opened,
            ReadProcListFrom(opened.table, file.bytes, path, options.ProcSort, reporter, 0, read),
            read);
    return opened;
}

} // namespace tovrik
