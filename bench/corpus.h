// Generated benchmark documents: one fleet of service settings written in
// vesk and in the peers' formats, from a fixed seed, so every parser reads
// the same data.
#pragma once

#include <string>

namespace vesk_bench {

struct Corpus {
    std::string vesk;
    std::string json;
    std::string toml;
    std::string libconfig;
};

// `services` entries, each a block of strings, a list, a nested block and a
// three-row table, with comments on some of them.
Corpus makeCorpus(int services);

}  // namespace vesk_bench
