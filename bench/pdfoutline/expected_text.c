// The text the two writers draw, a line each, for comparing with pdftotext's.
#include "pagetext.h"

#include <stdlib.h>

int main(int argc, char **argv)
{
    const int pages = argc > 1 ? atoi(argv[1]) : 3000;
    char text[256];
    for (int page = 0; page < pages; ++page)
        for (int line = 0; line < kLinesPerPage; ++line) {
            pageLine(text, sizeof text, page, line);
            puts(text);
        }
    return 0;
}
