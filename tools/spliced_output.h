// Writing an edit made as a splice of the file's text: read back first,
// and written only when it means the document the edit means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "splice.h"
#include "text/source_map.h"

namespace vesk_tool {

// An edited text, the digest (doc_digest.h) of the document the edit
// means, and the edit in words for the message when the two disagree
// ("set upstream.primary").
struct SplicedText {
    std::string text;
    std::uint64_t expected = 0;
    std::string edit;
    // Where the edit changed only one container's value, that value in
    // `text`, read back alone as the value of an entry and compared with
    // the digest of the edited container: the bytes around it are the
    // text's own, and a value read from its opening bracket ends at its
    // closing one, wherever it stands. None: the whole text is read back.
    std::optional<vesk::Span> region;
    // A wider splice of `text` to try when it does not read back as meant:
    // the edited container written anew in canonical form, read back as
    // the region is. The note says so when it is taken.
    std::optional<Splice> retry;
    unsigned retryLine = 0;
    std::string retryNote;
    std::vector<unsigned> retryDropsLines;  // the comments the retry drops, warned of when it is taken
};

// What reading an edited text back found.
enum class ReadBack {
    AsMeant,    // the text means the document the edit means
    Retried,    // its retry does, and is now the text
    Otherwise,  // neither does
};

// Reads `spliced.text` again, and its retry if it must, saying nothing.
// Throws std::bad_alloc.
ReadBack readBack(SplicedText& spliced);

// On standard error, naming `name`: the note and the warnings of a retry
// taken, or the error of an edit that does not read back as meant.
void reportReadBack(std::string_view name, const SplicedText& spliced, ReadBack outcome);

// Writes an edited text that read back as meant over the source's file
// (`inPlace`, unless `unchanged` says it is the file's bytes) or prints it.
// Returns the exit status.
int writeSpliced(const Source& source, const std::string& text, bool unchanged, bool inPlace);

// Reads `spliced.text` again (and its retry, if it must); when it parses to
// a document with the expected digest, writes it over the source's file
// (`inPlace`, and only when it differs from the file's bytes) or prints it.
// Else writes nothing, says on standard error which edit could not be made
// in place, and fails.
// The source's text is let go of before the new text is read back, so the
// two documents are never held at once. Returns the exit status.
int emitSpliced(Source& source, SplicedText spliced, bool inPlace);

// As emitSpliced, but only compares: prints the source's name and fails
// when the new text differs from the file (the check of --check); fails
// with a message, printing nothing, when it does not read back as meant.
int checkSpliced(Source& source, SplicedText spliced);

}  // namespace vesk_tool
