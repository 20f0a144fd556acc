// Exported functions that write documents and nodes as text, and name parse
// error codes.
#include <string_view>

#include "ffi/boundary.h"
#include "ffi/document.h"
#include "text/parse_error.h"
#include "text/store_writer.h"

namespace {

constexpr vesk_owned_str kNoText{nullptr, 0};


// A null unit means one tab; a unit of length 0 means no indentation.
std::string_view indentUnit(const char* indent, uint64_t len) noexcept {
    return indent ? std::string_view(indent, static_cast<std::size_t>(len)) : std::string_view("\t", 1);
}

// The text of node `h` alone, or of the whole document when `h` is 0, beyond
// the store or the root.
vesk_owned_str serialize(const vesk_doc* doc, vesk_node h, const char* indent, uint64_t indentLen,
                         vesk_error* err) {
    return vesk::reporting(err, kNoText, [&] {
        if (!doc) {
            vesk::setErrorMessage(err, "doc is null");
            return kNoText;
        }
        const vesk::NodeStore& store = doc->store;
        const std::string_view unit = indentUnit(indent, indentLen);
        // The text is written straight into the block handed over; when the
        // C heap cannot supply it, the result is {NULL, 0} with the record
        // left clear.
        try {
            vesk::CHeapText text = store.slotAt(h) && h != store.root() ? vesk::writeNode(store, h, unit)
                                                                        : vesk::writeDocument(store, unit);
            const auto [block, len] = text.release();
            return vesk_owned_str{block, len};
        } catch (const vesk::CHeapExhausted&) {
            return kNoText;
        }
    });
}

}  // namespace

extern "C" {

VESK_API vesk_owned_str vesk_doc_serialize(const vesk_doc* doc, const char* indent, uint64_t indent_len,
                                           vesk_error* err) {
    return serialize(doc, 0, indent, indent_len, err);
}

VESK_API vesk_owned_str vesk_node_serialize(const vesk_doc* doc, vesk_node node, const char* indent,
                                            uint64_t indent_len, vesk_error* err) {
    return serialize(doc, node, indent, indent_len, err);
}

VESK_API vesk_str vesk_parse_error_code_name(uint32_t code) {
    const std::string_view name = vesk::parseErrorCodeName(code);
    return name.empty() ? vesk::emptyView() : vesk_str{name.data(), name.size()};
}

}  // extern "C"
