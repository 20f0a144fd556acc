// Seeded random documents for differential tests, built and edited through
// the C interface.
#pragma once

#include <cstdint>

#include "vesk.h"

namespace vesk::test {

// A new document (the caller frees it) made by a sequence of C interface
// calls drawn from `seed`: constructors, attaching any handle seen (live,
// free-standing, released, or beyond the store) to any container, removals
// that release subtrees, comments, columns and cells, mostly keeping rows in
// step with their table. The same seed gives the same document on every
// platform. About a third of the documents fail to write, and a third list
// handles they do not own.
vesk_doc* randomDocument(std::uint32_t seed);

}  // namespace vesk::test
