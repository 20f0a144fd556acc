// Converting a document to JSON.
#pragma once

#include <functional>
#include <string>

#include "vesk.h"

namespace vesk_tool {

// Appends `node` as compact JSON: strings as strings, blocks and keyed tables
// as objects (a keyed table's rows by row key), arrays as arrays, tables as
// arrays of objects, rows as objects of their cells. Comments are dropped.
// Control bytes are escaped and UTF-8 is copied as it is. Bytes that are not
// UTF-8 become U+FFFD when `lossy`; otherwise the result is false and
// `invalid` holds the bytes around the first of them (those that a text
// file holds unescaped), to find it in the source. Walks with a work stack,
// so deep documents need no deep recursion. When `spill` is given, it is
// called with `out` whenever that holds a megabyte or more, to write it out
// and empty it, so that a large document's JSON is never held whole.
bool appendJson(const vesk_doc* doc, vesk_node node, bool lossy, std::string& out, std::string& invalid,
                const std::function<void(std::string&)>& spill = {});

}  // namespace vesk_tool
