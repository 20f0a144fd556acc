// vesk_corpus BYTES PATH: writes the generated configuration of vesk_compare
// (config_corpus.h), at least BYTES bytes of vesk, to PATH, for measuring
// the tool on it.
#include <cstdio>
#include <cstdlib>

#include "config_corpus.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vesk_corpus BYTES PATH\n", stderr);
        return 2;
    }
    const vesk_bench::ConfigTwin twin = vesk_bench::makeConfigTwin(std::strtoull(argv[1], nullptr, 10));
    std::FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr || std::fwrite(twin.vesk.data(), 1, twin.vesk.size(), f) != twin.vesk.size() ||
        std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
