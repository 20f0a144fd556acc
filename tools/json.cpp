/*
 * Writes a node as JSON in one loop over a stack of open containers. Each turn either closes the
 * top container or writes its next child: a leaf goes straight to the output, a container is
 * pushed and handled by later turns. Rows are written whole, since their cells are plain strings.
 * Every key and value passes through one string writer, which shares the caller's output and error
 * strings and whose failure flag becomes the result.
 */
#include "json.h"

#include <string_view>
#include <vector>

#include "input.h"
#include "utf8.h"

namespace vesk_tool {

namespace {

// Writes JSON strings, remembering the first text that is not UTF-8.
struct StringWriter {
    std::string& out;
    bool lossy;
    std::string& invalid;
    // Set at the first bad byte and not reset. Writing carries on regardless, so the caller learns
    // of the failure only at the end and must then discard the output.
    bool failed = false;

    void operator()(std::string_view s);
};

bool isEscaped(char c) { return c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t'; }

// The bytes around position `at` up to the nearest byte the text format
// writes escaped: they stand in the source file as they are.
std::string verbatimAround(std::string_view s, std::size_t at) {
    // The range starts as the one byte at `at` and grows both ways. For the bytes a, b, quote, c,
    // 0xFF, d, line feed with `at` 4 it becomes 3 to 6: c, 0xFF, d.
    std::size_t begin = at, end = at + 1;
    while (begin > 0 && !isEscaped(s[begin - 1])) --begin;
    while (end < s.size() && !isEscaped(s[end])) ++end;
    return std::string(s.substr(begin, end - begin));
}

void StringWriter::operator()(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // No step in the loop header, because a turn consumes either a whole UTF-8 sequence or one
    // byte.
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            const std::size_t n = utf8Length(s, i);
            if (n) {
                out.append(s, i, n);
                i += n;
                continue;
            }
            if (!lossy && !failed) {
                failed = true;
                invalid = verbatimAround(s, i);
            }
            // U+FFFD in UTF-8. Only one byte is skipped, so the next one gets its own chance to
            // start a valid sequence; two stray bytes in a row give two replacements.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    out += "\\u00";
                    out += hex[b >> 4];
                    out += hex[b & 15];
                } else {
                    out += c;
                }
        }
        ++i;
    }
    out += '"';
}

void appendRow(const vesk_doc* doc, vesk_node row, std::string& out, StringWriter& appendString) {
    out += '{';
    const uint64_t n = vesk_row_col_count(doc, row);
    for (uint64_t i = 0; i < n; ++i) {
        if (i) out += ',';
        appendString(viewText(vesk_row_col_name_at(doc, row, i)));
        out += ':';
        appendString(viewText(vesk_row_col_value_at(doc, row, i)));
    }
    out += '}';
}

// An open container and the position of its next child.
struct Frame {
    vesk_node node;
    vesk_kind kind;
    // Index of the child to write next; once it equals `count` the container is closed.
    uint64_t next;
    uint64_t count;
};

// The default stands for keyed tables, so only the four container kinds may be passed.
uint64_t childCount(const vesk_doc* doc, vesk_node node, vesk_kind kind) {
    switch (kind) {
        case VESK_KIND_BLOCK: return vesk_map_len(doc, node);
        case VESK_KIND_ARRAY: return vesk_array_len(doc, node);
        case VESK_KIND_TABLE: return vesk_table_row_count(doc, node);
        default: return vesk_keyed_table_row_count(doc, node);
    }
}

bool isObject(vesk_kind kind) { return kind == VESK_KIND_BLOCK || kind == VESK_KIND_KEYED_TABLE; }

}  // namespace

bool appendJson(const vesk_doc* doc, vesk_node node, bool lossy, std::string& out, std::string& invalid,
                const std::function<void(std::string&)>& spill) {
    constexpr std::size_t kSpillBytes = std::size_t(1) << 20;
    StringWriter appendString{out, lossy, invalid};
    std::vector<Frame> open;
    // Writes a leaf at once; opens a container and leaves it on the stack.
    auto begin = [&](vesk_node n) {
        const vesk_kind kind = vesk_node_kind(doc, n);
        switch (kind) {
            case VESK_KIND_STRING: appendString(viewText(vesk_string_get(doc, n))); return;
            case VESK_KIND_ROW: appendRow(doc, n, out, appendString); return;
            case VESK_KIND_BLOCK:
            case VESK_KIND_ARRAY:
            case VESK_KIND_TABLE:
            case VESK_KIND_KEYED_TABLE:
                out += isObject(kind) ? '{' : '[';
                open.push_back(Frame{n, kind, 0, childCount(doc, n, kind)});
                return;
            default: out += "null"; return;
        }
    };
    begin(node);
    while (!open.empty()) {
        // Checked between children, so one long string or row can take `out` past the limit. What
        // is written after the last spill stays in `out` for the caller to write.
        if (spill && out.size() >= kSpillBytes) spill(out);
        // A copy, not a reference: `begin` may push a frame and move the vector's storage while
        // this one is still in use.
        const Frame f = open.back();
        if (f.next == f.count) {
            out += isObject(f.kind) ? '}' : ']';
            open.pop_back();
            continue;
        }
        // Advanced before the child is begun, since afterwards the top of the stack may be the
        // child's own frame. The copy keeps the old index, which the code below uses.
        open.back().next++;
        if (f.next) out += ',';
        switch (f.kind) {
            case VESK_KIND_BLOCK:
                appendString(viewText(vesk_map_key_at(doc, f.node, f.next)));
                out += ':';
                begin(vesk_map_value_at(doc, f.node, f.next));
                break;
            case VESK_KIND_ARRAY: begin(vesk_array_get(doc, f.node, f.next)); break;
            case VESK_KIND_TABLE: appendRow(doc, vesk_table_row_at(doc, f.node, f.next), out, appendString); break;
            default:
                appendString(viewText(vesk_keyed_table_row_key_at(doc, f.node, f.next)));
                out += ':';
                appendRow(doc, vesk_keyed_table_row_at(doc, f.node, f.next), out, appendString);
        }
    }
    return !appendString.failed;
}

}  // namespace vesk_tool
