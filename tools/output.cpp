#include "output.h"

#include <cerrno>

#include "diagnostics.h"

namespace vesk_tool {

void Output::fail(int errnum) {
    if (failed_) return;
    failed_ = true;
    // The reader went away (`vesk format f | head -1`): nothing is wrong
    // with the document, so nothing is said.
    if (errnum == EPIPE) return;
    reportError(name_, "write error: " + systemReason(errnum ? errnum : EIO));
}

bool Output::write(std::string_view text) {
    if (failed_) return false;
    // An empty view may have no bytes at all, which fwrite must not get.
    if (text.empty()) return true;
    errno = 0;
    // stdio hands a block larger than its buffer to the system directly,
    // so the library's text is not copied again.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail(errno);
    return !failed_;
}

bool Output::writeLines(std::string_view text, Newline newline) {
    if (newline == Newline::Lf) return write(text);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) return write(text.substr(start));
        if (!write(text.substr(start, lf - start)) || !write("\r\n")) return false;
        start = lf + 1;
    }
    return !failed_;
}

bool Output::flush() {
    if (failed_) return false;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail(errno);
    return !failed_;
}

Output& standardOutput() {
    static Output out(stdout, "standard output");
    return out;
}

bool closeStandardOutput() {
    Output& out = standardOutput();
    if (!out.flush()) return false;
    errno = 0;
    if (std::fclose(stdout) != 0) out.fail(errno);
    return !out.failed();
}

bool sameAfterNewlines(std::string_view original, std::string_view text, Newline newline) {
    if (newline == Newline::Lf) return original == text;
    std::size_t at = 0;
    for (const char c : text) {
        if (c == '\n') {
            if (original.substr(at, 2) != "\r\n") return false;
            at += 2;
        } else {
            if (at >= original.size() || original[at] != c) return false;
            ++at;
        }
    }
    return at == original.size();
}

}  // namespace vesk_tool
