#include "input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <variant>

#include "diagnostics.h"
#include "parse_failure.h"
#include "platform.h"
#include "text/byte_classes.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vesk_tool {

namespace {

// True when standard output is the open file itself (`vesk format f > f`):
// the shell emptied it before the tool started.
bool isStandardOutput(std::FILE* in) {
#ifdef _WIN32
    (void)in;
    return false;
#else
    struct stat input {}, output {};
    return fstat(fileno(in), &input) == 0 && fstat(fileno(stdout), &output) == 0 && S_ISREG(input.st_mode) &&
           input.st_dev == output.st_dev && input.st_ino == output.st_ino;
#endif
}

// Appends what remains of the stream to `out`; the errno of a failed read,
// or 0.
int readAll(std::FILE* in, std::string& out) {
#ifndef _WIN32
    // Room for a whole regular file at once: `vesk json` of the 20 MB file
    // of the benchmark peaked at 126 MB resident with the string grown by
    // appending, 104 MB with it sized first. Other streams grow as they come.
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(out.size() + static_cast<std::size_t>(st.st_size));
    }
#endif
    char chunk[65536];
    errno = 0;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
        out.append(chunk, n);
        if (n < sizeof chunk) break;
    }
    if (!std::ferror(in)) return 0;
    return errno ? errno : EIO;
}

}  // namespace

bool readSource(const std::string& path, Source& source) {
    source.path = path;
    source.name = path == "-" ? "<stdin>" : path;
    source.text.clear();
    std::FILE* in = path == "-" ? stdin : openFile(path, "rb");
    if (!in) {
        reportError(source.name, "cannot open: " + systemReason(errno));
        return false;
    }
    if (in != stdin && isStandardOutput(in)) {
        std::fclose(in);
        reportError(source.name, "standard output is this file itself; use --write to rewrite it in place");
        return false;
    }
    const int failure = readAll(in, source.text);
    if (in != stdin) std::fclose(in);
    if (failure) {
        reportError(source.name, "cannot read: " + systemReason(failure));
        return false;
    }
    return true;
}

namespace {

// Whether the parse error `failure` of `text` is the word `key` where a key
// was expected: the reserved word that starts a keyed table's header.
bool isReservedKeyError(const ParseFailure& failure, std::string_view text) {
    using Code = vesk::ParseErrorCode;
    if (failure.code != Code::UnexpectedToken && failure.code != Code::KeyInBlock) return false;
    const std::uint64_t at = failure.pos.offset;
    if (at > text.size() || text.substr(at, 3) != "key") return false;
    // The whole word, by the reader's own rule of which bytes make a word.
    const std::size_t after = at + 3;
    return after == text.size() || !vesk::isWordByte(text[after]);
}

}  // namespace

std::string_view messageOf(const vesk_error& err) {
    return err.message ? std::string_view(err.message, static_cast<std::size_t>(err.message_len))
                       : std::string_view("out of memory");
}

bool handleByteOrderMark(Source& source, ByteOrderMark mode) {
    if (!hasByteOrderMark(source.text)) return true;
    if (mode == ByteOrderMark::Refuse) {
        reportError(source.name,
                    "the file starts with a UTF-8 byte-order mark, which would be read as part of the first key; "
                    "--strip-bom removes it");
        return false;
    }
    source.text.erase(0, 3);
    source.strippedByteOrderMark = true;
    reportWarning(source.name, 1, "the UTF-8 byte-order mark at the start of the file is removed");
    return true;
}

Doc parseSource(const Source& source) {
    const std::string& name = source.name;
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse(source.text.data(), source.text.size(), name.c_str(), &err);
    if (doc) return Doc(doc);
    const std::variant<ParseFailure, std::string> why = whyParseFailed(err, source.text);
    const ParseFailure* failure = std::get_if<ParseFailure>(&why);
    if (!failure) {
        reportError(name, std::get<std::string>(why));
        return Doc();
    }
    reportParseFailure(name, *failure);
    if (isReservedKeyError(*failure, source.text)) {
        std::fputs("note: `key` starts a table header; quote it (\"key\") to use it as a key\n", stderr);
    }
    if (failure->pos.line == 1 && hasByteOrderMark(source.text)) {
        std::fputs("note: the file starts with a UTF-8 byte-order mark, an invisible character read as part "
                   "of the first line\n", stderr);
    }
    return Doc();
}

}  // namespace vesk_tool
