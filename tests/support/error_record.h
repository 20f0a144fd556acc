// The error record vesk_doc_parse fills, held against the ParseError the
// reference Parser throws for the same text and source name.
#pragma once

#include <string>
#include <string_view>

namespace vesk::test {

// "" when vesk_doc_parse agrees with the reference Parser on `text` read
// under `sourceName` (NULL for none): both take it (a document, and a record
// left all zero), or both refuse it with the same code, line, column, byte
// offset and rendered message, byte for byte (the message NUL-terminated,
// the padding zero). Otherwise an account of every field that differs.
std::string errorRecordDifference(std::string_view text, const char* sourceName);

// `bytes` with backslash escapes for control bytes, the backslash and bytes
// above 0x7E, so a failure report shows exactly which bytes were there.
std::string escapedBytes(std::string_view bytes);

}  // namespace vesk::test
