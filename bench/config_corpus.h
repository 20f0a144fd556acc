// A large generated configuration document, written both in vesk and as
// compact JSON with the same logical content, for comparing the library with
// JSON libraries on equal data. The generator is deterministic (fixed seed);
// the texts are plain owned strings.
#pragma once

#include <cstddef>
#include <string>

namespace vesk_bench {

struct ConfigTwin {
    std::string vesk;
    std::string json;
    std::size_t services = 0;  // top-level service blocks, besides "settings"
};

// Service blocks are added until the vesk text holds at least `min_bytes`.
// Blocks become JSON objects, lists arrays, tables arrays of objects, keyed
// tables objects of objects keyed by row key; comments have no JSON form and
// are left out there.
ConfigTwin makeConfigTwin(std::size_t min_bytes);

// About half a kilobyte: the same settings block, and one service with a
// comment, a list, a table and a keyed table.
ConfigTwin makeSmallConfigTwin();

}  // namespace vesk_bench
