/*
 * Makes one edit to a document's text by applying it to the parsed document and expressing the
 * result as splices of the original text. The text is read into a source map and a document, and
 * the splicer works from both, before and after the library's edit. What the new text must mean is
 * taken from the edited document. Document and map are then released, so everything that depends
 * on them is gathered before the splices are applied.
 */
#include "edit_text.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "doc_digest.h"
#include "edit_splices.h"
#include "platform.h"
#include "query.h"
#include "splice.h"
#include "text/parse_error.h"
#include "text/store_reader.h"

namespace vesk_tool {

namespace {

// The lines of the text at the given offsets, for messages.
std::vector<unsigned> linesAt(std::string_view text, const std::vector<std::uint64_t>& offsets) {
    std::vector<unsigned> lines;
    for (const std::uint64_t at : offsets) lines.push_back(vesk::positionAt(text, at).line);
    return lines;
}

}  // namespace

std::string applyEdit(vesk_doc* doc, const std::vector<std::string>& path, const TextEdit& edit) {
    switch (edit.kind) {
        case TextEdit::Kind::Set: return setAtPath(doc, path, edit.value);
        case TextEdit::Kind::Remove: return removeAtPath(doc, path);
        case TextEdit::Kind::RemoveColumn: return removeColumnAtPath(doc, path);
    }
    // Reached only when kind holds none of the enumerators; a non-empty string means failure, so
    // editMapped then returns NotFound.
    return "unknown edit";
}

MapStatus readMapped(std::string text, MappedText& out) {
    out.text = std::move(text);
    try {
        out.map = vesk::readSourceMap(out.text);
    } catch (const std::length_error&) {
        // std::length_error is itself a std::exception, so this handler has to come first; after
        // the general one, an oversized text would go on to be parsed.
        return MapStatus::TooLarge;
    } catch (const std::exception&) {
        // A parse error (or the lack of memory) shows in the parse.
    }
    out.doc.reset(vesk_doc_parse(out.text.data(), out.text.size(), nullptr, nullptr));
    return out.doc ? MapStatus::Read : MapStatus::Unparsed;
}

EditedText editMapped(MappedText& mapped, const std::string& path, const TextEdit& edit, const Layout& layout,
                      std::string_view name) {
    EditedText out;
    const std::vector<std::string> parts = splitPath(path);
    vesk_doc* doc = mapped.doc.get();
    EditSplicer splicer(mapped.map, doc, parts, layout);
    // A removal's splices come from the document before the edit, a set's
    // from the document after it.
    std::vector<Splice> splices;
    if (edit.kind == TextEdit::Kind::Remove) splices = splicer.removal();
    if (edit.kind == TextEdit::Kind::RemoveColumn) splices = splicer.columnRemoval(doc);
    // From here on doc is the edited document, so the region, digest and retry below describe the
    // result.
    out.why = applyEdit(doc, parts, edit);
    if (!out.why.empty()) {
        out.status = EditedText::Status::NotFound;
        return out;
    }
    if (edit.kind == TextEdit::Kind::Set) {
        std::optional<std::vector<Splice>> made = splicer.afterSet(doc, edit.value, name);
        if (!made) {
            out.status = EditedText::Status::OutOfMemory;
            return out;
        }
        splices = std::move(*made);
    }
    out.droppedLines = linesAt(mapped.text, splicer.droppedComments());
    SplicedText& spliced = out.spliced;
    if (const auto region = splicer.region(doc, splices)) {
        spliced.region = region->first;
        spliced.expected = region->second;
    } else {
        spliced.expected = digestOf(doc);
    }
    spliced.edit = (edit.kind == TextEdit::Kind::Set ? "set " : "rm ") + path;
    spliced.retry = splicer.retry(doc, splices, name);
    if (spliced.retry) {
        spliced.retryLine = splicer.containerLine();
        spliced.retryNote = "written anew in canonical form: the edit could not keep its layout";
        spliced.retryDropsLines = linesAt(mapped.text, splicer.retryDroppedComments());
    }
    // doc dangles after this reset, so nothing below may use it or the splicer that was built on
    // it.
    mapped.doc.reset();
    mapped.map = vesk::SourceMap();
    giveBackFreedMemory();
    spliced.text = applySplices(mapped.text, std::move(splices));
    out.unchanged = spliced.text == mapped.text;
    // Swapping with a temporary frees the buffer, where clear() could keep its capacity; the
    // comparison above needs the old text and must come first.
    std::string().swap(mapped.text);
    out.readBack = readBack(spliced);
    // The comparison was made with the first spliced text, not the retry's, so its answer no
    // longer holds.
    if (out.readBack == ReadBack::Retried) out.unchanged = false;
    if (out.readBack == ReadBack::Otherwise) out.status = EditedText::Status::ReadsOtherwise;
    return out;
}

EditedText editText(std::string text, const std::string& path, const TextEdit& edit, const Layout& layout) {
    MappedText mapped;
    const MapStatus status = readMapped(std::move(text), mapped);
    if (status == MapStatus::Read) return editMapped(mapped, path, edit, layout, "<text>");
    EditedText out;
    // Both ways of failing to read share this status; only why tells them apart.
    out.status = EditedText::Status::NotFound;
    out.why = status == MapStatus::TooLarge ? "too large to edit in place" : "does not parse";
    return out;
}

}  // namespace vesk_tool
