/*
 * Lets an edited text out only after parsing it and comparing the digest of the result with the
 * expected one. emitSpliced and checkSpliced both compare the new text with the source's, free the
 * source's text and then read the new one back, falling back once on the wider retry. After that,
 * one writes or prints the text and the other tells whether it differs.
 */
#include "spliced_output.h"

#include <cstdio>

#include "commands.h"
#include "diagnostics.h"
#include "doc_digest.h"
#include "replace_file.h"

namespace vesk_tool {

namespace {

bool readsBack(const SplicedText& spliced) {
    if (!spliced.region) {
        const Doc doc(vesk_doc_parse(spliced.text.data(), spliced.text.size(), nullptr, nullptr));
        return doc && digestOf(doc.get()) == spliced.expected;
    }
    const vesk::Span r = *spliced.region;
    // The region is a bare value, so the key `v` is put before it to make a document of one entry.
    const std::string alone = "v " + spliced.text.substr(r.begin, r.size()) + "\n";
    const Doc doc(vesk_doc_parse(alone.data(), alone.size(), nullptr, nullptr));
    // A count other than one means the region's bytes did not stay a single value, even though
    // they parsed.
    if (!doc || vesk_map_len(doc.get(), vesk_doc_root(doc.get())) != 1) return false;
    return digestOf(doc.get(), vesk_map_value_at(doc.get(), vesk_doc_root(doc.get()), 0)) == spliced.expected;
}

// Whether the text, or else its retry, means the document the edit means;
// says why not. The retry, when taken, becomes the text.
bool readsAsMeant(const Source& source, SplicedText& spliced) {
    const ReadBack outcome = readBack(spliced);
    reportReadBack(source.name, spliced, outcome);
    return outcome != ReadBack::Otherwise;
}

}  // namespace

ReadBack readBack(SplicedText& spliced) {
    if (readsBack(spliced)) return ReadBack::AsMeant;
    if (!spliced.retry) return ReadBack::Otherwise;
    // Computed before the retry's bytes are moved out on the next line. As this is the only splice
    // applied, its start holds in the new text too: 5 bytes at offset 10 give [10, 15).
    spliced.region = vesk::Span{spliced.retry->begin, spliced.retry->begin + spliced.retry->bytes.size()};
    spliced.text = applySplices(spliced.text, {std::move(*spliced.retry)});
    spliced.retry.reset();
    return readsBack(spliced) ? ReadBack::Retried : ReadBack::Otherwise;
}

void reportReadBack(std::string_view name, const SplicedText& spliced, ReadBack outcome) {
    if (outcome == ReadBack::Retried) {
        reportNote(name, spliced.retryLine, spliced.retryNote);
        for (const unsigned line : spliced.retryDropsLines) {
            reportWarning(name, line, "this comment is dropped: it stood in a value the edit writes anew");
        }
    } else if (outcome == ReadBack::Otherwise) {
        reportError(name, "cannot make this edit in place (" + spliced.edit +
                              "): the text it gives does not read back as the edited document; nothing was "
                              "written (--canonical writes the whole document in canonical form)");
    }
}

int writeSpliced(const Source& source, const std::string& text, bool unchanged, bool inPlace) {
    if (!inPlace) return standardOutput().write(text) ? kOk : kFailed;
    if (unchanged) return kOk;
    return replaceFile(source.path, [&](Output& out) { return out.write(text); }) ? kOk : kFailed;
}

int emitSpliced(Source& source, SplicedText spliced, bool inPlace) {
    // Must come before the source's text is freed below. A stripped byte order mark counts as a
    // change, since equal texts then don't mean equal files.
    const bool unchanged = !source.strippedByteOrderMark && spliced.text == source.text;
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::string().swap(source.text);
    if (!readsAsMeant(source, spliced)) return kFailed;
    return writeSpliced(source, spliced.text, unchanged, inPlace);
}

int checkSpliced(Source& source, SplicedText spliced) {
    const bool unchanged = spliced.text == source.text;
    std::string().swap(source.text);
    if (!readsAsMeant(source, spliced)) return kFailed;
    if (unchanged) return kOk;
    standardOutput().write(source.name + "\n");
    return kFailed;
}

}  // namespace vesk_tool
