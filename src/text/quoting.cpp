#include "text/quoting.h"

#include "text/c_heap_text.h"

namespace vesk {

template <class Out>
void appendInQuotes(Out& out, std::string_view s) {
    out += '"';
    const char* p = s.data();
    const char* const end = p + s.size();
    for (;;) {
        const char* const escaped = skipUnescapedBytes(p, end);
        out.append(p, static_cast<std::size_t>(escaped - p));
        if (escaped == end) break;
        out += '\\';
        out += escapeLetter(*escaped);
        p = escaped + 1;
    }
    out += '"';
}

template void appendInQuotes(std::string& out, std::string_view s);
template void appendInQuotes(CHeapText& out, std::string_view s);

}  // namespace vesk
