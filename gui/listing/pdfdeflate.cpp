// Qt's PDF writer compresses every page at zlib's default level and has no setting for it.
// A listing's pages are long runs of text operators; at the fastest level the file comes out
// about a quarter larger and takes nearly a fifth less time to write, for compressing is the
// largest single part of writing a long PDF. This definition stands in front of zlib's own
// for the programs that link it (the symbol is exported, see the CMake file), and asks
// deflateInit2_ for exactly what zlib's deflateInit_ asks it, at that level.

#include <zlib.h>

extern "C" int deflateInit_(z_streamp stream, int level, const char *version, int streamSize)
{
    if (level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    constexpr int zlibDefaultMemLevel = 8;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, zlibDefaultMemLevel,
                         Z_DEFAULT_STRATEGY, version, streamSize);
}
