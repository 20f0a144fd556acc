// Any bytes through vesk_doc_parse. A parsed document writes a text that
// parses again and writes the same text (the canonical layout is a fixpoint;
// the one exception is told at hasCommentEndingInLineFeed), whatever blank
// indentation unit it was written with; a failure fills the error record in
// its documented shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "support/store_check.h"
#include "vesk.h"

namespace {

using namespace vesk::fuzz;

// A unit of 0 to 7 blanks chosen by one byte, so the layout is tried with
// spaces, tabs and mixtures, and with no indentation at all.
std::string indentUnit(std::uint8_t choice) {
    std::string unit;
    const unsigned length = choice & 7u;
    for (unsigned i = 0; i < length; ++i) unit += (choice >> (3 + i % 5)) & 1u ? '\t' : ' ';
    return unit;
}

// Whether a comment ends in a line feed: one or more empty comment lines
// before the entry's last one (or "#" lines after a text line). Written
// back, such a comment's final empty line reads back as nothing, so the
// first rewrite may lose it; from the written text on, writing is a fixpoint.
bool hasCommentEndingInLineFeed(const vesk_doc* doc) {
    const vesk::NodeStore& store = doc->store;
    for (vesk_node h = 1; h < store.slotCount(); ++h) {
        const vesk::NodeSlot& s = *store.slotAt(h);
        const std::string* header = vesk::headerCommentOf(s);
        if ((!s.comment.empty() && s.comment.back() == '\n') || (header && !header->empty() && header->back() == '\n')) {
            return true;
        }
    }
    return false;
}

std::string tabText(const vesk_doc* doc, std::string_view what) {
    Written w = serialize(doc, 0, "\t");
    require(w.text.has_value(), what, w.error);
    return std::move(*w.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk_doc* doc = parse(text);
    if (!doc) return 0;
    require(vesk::test::storeProblems(doc->store).empty(), "parsed store inconsistent",
            vesk::test::storeProblems(doc->store));

    const std::string first = tabText(doc, "a parsed document does not write");
    vesk_doc* again = parse(first);
    require(again != nullptr, "the written text does not parse", first);
    const std::string second = tabText(again, "a reparsed document does not write");
    require(first == second || hasCommentEndingInLineFeed(doc), "writing is not a fixpoint",
            first + "\n----\n" + second);
    vesk_doc* third = parse(second);
    require(third != nullptr, "the rewritten text does not parse", second);
    require(tabText(third, "a twice reparsed document does not write") == second,
            "writing a written text is not a fixpoint", second);
    vesk_doc_free(third);
    vesk_doc_free(again);

    const std::string unit = indentUnit(size == 0 ? 0 : data[size - 1]);
    const Written indented = serialize(doc, 0, unit);
    require(indented.text.has_value(), "a parsed document does not write with a unit", indented.error);
    vesk_doc* relaid = parse(*indented.text);
    require(relaid != nullptr, "the text written with a unit does not parse", *indented.text);
    require(tabText(relaid, "a relaid document does not write") == second, "the unit changed the document",
            *indented.text);
    vesk_doc_free(relaid);

    // Every node writes alone too.
    const std::size_t slots = doc->store.slotCount();
    for (vesk_node h = 2; h < slots && h < 64; ++h) {
        const Written w = serialize(doc, h, unit);
        require(w.text.has_value(), "a parsed node does not write", w.error);
    }
    vesk_doc_free(doc);
    return 0;
}
