// The fast reader: text straight into a node store, in one pass.
//
// It takes exactly the documents the Parser takes and builds the store that
// importing the Parser's result would build (every node, text, comment,
// column and handle alike), without the core model in between. It does not
// report errors: at the first thing that is not part of a valid document it
// gives up, and the caller asks the Parser, which reports the first error
// with its position and message.
#pragma once

#include <string_view>

#include "store/node_store.h"

namespace vesk {

// Reads `text` into a fresh store and swaps it into `store`; true then.
// False when `text` is not a valid document, with `store` untouched. The
// text is only read during the call. Throws std::bad_alloc, with `store`
// untouched.
bool readDocument(std::string_view text, NodeStore& store);

}  // namespace vesk
