// Replays an MPEG-1/MPEG-2 video stream's pictures through the decoder's
// buffer its sequence header describes: exit status 0 when nothing under- or
// overflows, every sequence header is alike and every GOP's time code counts
// the pictures before it, with its marker bit.
#include <cstdio>

#include "support/decoder_buffer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const tamo::test::DecoderBufferReport report = tamo::test::CheckDecoderBuffer(argv[i]);
        std::printf("%s: %s\n", argv[i], report.Summary().c_str());
        if (!report.Passed()) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
