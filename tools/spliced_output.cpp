#include "spliced_output.h"

#include <cstdio>

#include "commands.h"
#include "diagnostics.h"
#include "doc_digest.h"
#include "replace_file.h"

namespace vesk_tool {

namespace {

// Whether the text means the document the edit means; says why not.
bool readsAsMeant(const Source& source, const SplicedText& spliced) {
    const Doc doc(vesk_doc_parse(spliced.text.data(), spliced.text.size(), nullptr, nullptr));
    if (doc && digestOf(doc.get()) == spliced.expected) return true;
    reportError(source.name, "cannot make this edit in place (" + spliced.edit +
                                 "): the text it gives does not read back as the edited document; nothing was "
                                 "written (--canonical writes the whole document in canonical form)");
    return false;
}

}  // namespace

int emitSpliced(Source& source, SplicedText spliced, bool inPlace) {
    const bool unchanged = !source.strippedByteOrderMark && spliced.text == source.text;
    std::string().swap(source.text);
    if (!readsAsMeant(source, spliced)) return kFailed;
    if (!inPlace) return standardOutput().write(spliced.text) ? kOk : kFailed;
    if (unchanged) return kOk;
    return replaceFile(source.path, [&](Output& out) { return out.write(spliced.text); }) ? kOk : kFailed;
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
