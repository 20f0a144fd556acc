// Converting a document to JSON.
#pragma once

#include <string>

#include "vesk.h"

namespace vesk_tool {

// Appends `node` as compact JSON: strings as strings, blocks and keyed tables
// as objects (a keyed table's rows by row key), arrays as arrays, tables as
// arrays of objects, rows as objects of their cells. Comments are dropped.
// Bytes are copied as they are; control bytes are escaped. Walks with a work
// stack, so deep documents need no deep recursion.
void appendJson(const vesk_doc* doc, vesk_node node, std::string& out);

}  // namespace vesk_tool
