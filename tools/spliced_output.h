// Writing an edit made as a splice of the file's text: read back first,
// and written only when it means the document the edit means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
