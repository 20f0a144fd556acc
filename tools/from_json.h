// Building a vesk document from JSON text.
#pragma once

#include <string>
#include <string_view>

#include "input.h"

namespace vesk_tool {

// Reads JSON whose top level is an object: objects become blocks, arrays
// lists, strings strings, and numbers, true, false and null strings of their
// JSON text. A key given twice keeps its first place and its last value. On
// failure returns null with the reason (with line and column for a syntax
// error) in `why`. Nesting costs no stack: JSON is read event by event.
Doc documentFromJson(std::string_view json, std::string& why);

}  // namespace vesk_tool
