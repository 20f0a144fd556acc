// Any bytes through the fast reader and the Parser, which must agree (the
// same store, or both refuse), then through vesk_doc_parse, whose error
// record under a source name must be the Parser's first error byte for byte.
// A parsed document writes a text that parses again and writes the same text
// (the canonical layout is a fixpoint once no comment ends in an empty line),
// whatever blank indentation unit it was written with; a failure fills the
// error record in its documented shape.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reference/conversions.h"
#include "fuzz_support.h"
#include "support/error_record.h"
#include "support/store_check.h"
#include "reference/parser.h"
#include "text/store_reader.h"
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

// Whether a comment ends in a line feed, as one read from a text line
// followed by "#" lines does. Written back, its final empty line reads back
// as nothing, so a rewrite loses it.
bool hasCommentEndingInLineFeed(const vesk_doc* doc) {
    const vesk::NodeStore& store = doc->store;
    for (vesk_node h = 1; h < store.slotCount(); ++h) {
        const vesk::NodeSlot& s = *store.slotAt(h);
        const vesk::Text* header = vesk::headerCommentOf(s);
        const auto endsInLineFeed = [](std::string_view c) { return !c.empty() && c.back() == '\n'; };
        if (endsInLineFeed(store.comment(h)) || (header && endsInLineFeed(*header))) return true;
    }
    return false;
}

void checkReaderAgainstParser(std::string_view text) {
    vesk::NodeStore fast;
    bool read = true;
    try {
        vesk::readDocument(text, "fuzz", fast);
    } catch (const vesk::ParseError&) {
        read = false;
    }
    vesk::NodeStore reference;
    bool parsed = true;
    try {
        vesk::Parser parser{std::string(text), "fuzz"};
        vesk::importDocument(reference, parser.parseDocument());
    } catch (const vesk::ParseError&) {
        parsed = false;
    }
    require(read == parsed, read ? "the reader took a text the parser refuses" : "the reader refused a document");
    if (read) {
        require(vesk::test::describeStore(fast) == vesk::test::describeStore(reference),
                "the reader built another store than the parser");
    }
    const std::string recordProblem = vesk::test::errorRecordDifference(text, "fuzz.vesk");
    require(recordProblem.empty(), "the error record is not the parser's", recordProblem);
}

std::string tabText(const vesk_doc* doc, std::string_view what) {
    Written w = serialize(doc, 0, "\t");
    require(w.text.has_value(), what, w.error);
    return std::move(*w.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkReaderAgainstParser(text);
    vesk_doc* doc = parse(text);
    if (!doc) return 0;
    require(vesk::test::storeProblems(doc->store).empty(), "parsed store inconsistent",
            vesk::test::storeProblems(doc->store));

    // Each rewrite drops one final empty line from every comment that has
    // one; once no comment has any, the text is a fixpoint.
    const std::string first = tabText(doc, "a parsed document does not write");
    std::string second;
    std::string current = first;
    const vesk_doc* from = doc;
    vesk_doc* again = nullptr;
    for (std::size_t round = 1;; ++round) {
        vesk_doc* next = parse(current);
        require(next != nullptr, "the written text does not parse", current);
        const std::string rewritten = tabText(next, "a reparsed document does not write");
        if (round == 1) second = rewritten;
        const bool settled = !hasCommentEndingInLineFeed(from);
        require(!settled || rewritten == current, "writing is not a fixpoint", current + "\n----\n" + rewritten);
        if (again != nullptr) vesk_doc_free(again);
        again = next;
        from = next;
        current = rewritten;
        if (settled) break;
        require(round <= size, "rewriting does not settle", first);
    }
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
