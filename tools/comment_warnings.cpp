#include "comment_warnings.h"

#include "diagnostics.h"

namespace vesk_tool {

void warnAboutComments(const Source& source, const vesk_doc*) {
    if (hasByteOrderMark(source.text)) {
        reportWarning(source.name, 1, "the file starts with a UTF-8 byte-order mark, which is read as part of the first key");
    }
}

}  // namespace vesk_tool
