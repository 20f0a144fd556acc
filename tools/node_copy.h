// Copying a node with everything below it into another document.
#pragma once

#include "vesk.h"

namespace vesk_tool {

// Makes a free-standing copy of `node` of `from` in `to`, comments and header
// comments included, ready to be attached there. Returns its handle, or 0
// when memory runs out (the partial copy stays unattached in `to`). Walks
// with a work stack, so deep values need no deep recursion.
vesk_node copyNode(const vesk_doc* from, vesk_node node, vesk_doc* to);

}  // namespace vesk_tool
