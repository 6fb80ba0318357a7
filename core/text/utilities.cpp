#include "core/text/utilities.h"

#include "core/text/sjistext.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovrik {

std::string StripCrLf(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

void TabsToSpaces(std::string &s)
{
    // Most lines hold no tab; finding that out is cheaper than rewriting them.
    for (char *p = static_cast<char *>(std::memchr(s.data(), '\t', s.size())); p;
         p = static_cast<char *>(std::memchr(p + 1, '\t', s.size() - (p + 1 - s.data()))))
        *p = ' ';
}

std::size_t FindLast(std::string_view s, int start, std::string_view t)
{
    if (t.empty())
        return 0;
    std::vector<std::size_t> starts; // byte index of each character
    for (std::size_t i = 0; i < s.size(); i += charBytesAt(s, i))
        starts.push_back(i);
    std::size_t from = starts.size();
    if (start >= 1 && static_cast<std::size_t>(start) < from)
        from = static_cast<std::size_t>(start);
    for (std::size_t pos = from; pos >= 1; --pos) {
        if (s.compare(starts[pos - 1], t.size(), t) == 0)
            return pos;
    }
    return 0;
}

bool FileExists(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

} // namespace tovrik
