// Exported functions that parse text, files and streams into documents.
#include <cstdio>
#include <memory>
#include <string>

#include "ffi/boundary.h"
#include "ffi/document.h"
#include "text/store_reader.h"

namespace {

using vesk::reporting;

// Parses `text` into a new document; throws the first ParseError, or
// std::bad_alloc.
vesk_doc* parseToDocument(std::string_view text, const char* sourceName) {
    // Read straight into the new document's store: building an empty
    // store first and swapping cost 3 heap blocks per parse.
    std::unique_ptr<vesk_doc> doc = vesk_doc::forText(text.size());
    vesk::readFreshDocument(text, sourceName ? std::string_view(sourceName) : std::string_view(), doc->store);
    return doc.release();
}

// Stores a failure message in a cleared record and gives the null document.
vesk_doc* fail(vesk_error* err, std::string_view message) noexcept {
    vesk::setErrorMessage(err, message);
    return nullptr;
}

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

}  // namespace

extern "C" {

VESK_API vesk_doc* vesk_doc_parse(const char* text, uint64_t text_len, const char* source_name, vesk_error* err) {
    return reporting<vesk_doc*>(err, nullptr, [&] {
        return parseToDocument(vesk::textArg(text, text_len), source_name);
    });
}

VESK_API vesk_doc* vesk_doc_parse_file(const char* path, vesk_error* err) {
    return reporting<vesk_doc*>(err, nullptr, [&]() -> vesk_doc* {
        if (!path) return fail(err, "path is null");
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
        if (!file) return fail(err, std::string("could not open: ") + path);
        std::string text;
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) != 0) text.append(chunk, got);
        // A read error must not pass for the end of the file: parsing the
        // bytes read so far would silently lose the rest.
        if (std::ferror(file.get())) return fail(err, "file read error");
        file.reset();
        return parseToDocument(text, path);
    });
}

VESK_API vesk_doc* vesk_doc_parse_fp(FILE* fp, const char* source_name, vesk_error* err) {
    return reporting<vesk_doc*>(err, nullptr, [&]() -> vesk_doc* {
        if (!fp) return fail(err, "fp is null");
        std::string text;
        char chunk[4096];
        std::size_t got;
        do {
            got = std::fread(chunk, 1, sizeof chunk, fp);
            text.append(chunk, got);
        } while (got == sizeof chunk);
        if (std::ferror(fp)) return fail(err, "file read error");
        return parseToDocument(text, source_name);
    });
}

}  // extern "C"
