// How the writers put a string as one token. Shared by the Serializer (core
// model) and the store writer, so that both quote every byte alike.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

// Appends the string as one token: bare whenever the reader would read it
// back unchanged as a bare word; otherwise between double quotes, with tab,
// newline, carriage return, double quote and backslash escaped. The empty
// string and "key" (which would read back as a keyed-table header word) are
// always quoted. `Out` is std::string or CHeapText. Throws what growing
// `out` throws, with `out` holding a prefix of what was to be appended.
template <class Out>
void appendQuoted(Out& out, std::string_view s);

}  // namespace vesk
