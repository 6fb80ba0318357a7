// tovrik-lsp: the language server over the project index, on stdin and stdout.
#include "lsp/server.h"

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tovrik-lsp %s\n", TOVRIK_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("使い方: tovrik-lsp [--stdio]\n"
                        "VB のソースの言語サーバーです。標準入出力で LSP を話します。\n");
            return 0;
        }
    }
    // A client that goes away must not kill the server mid-write; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    return tovrik::lsp::serve(0, 1);
}
