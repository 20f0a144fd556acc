// Exported functions that parse text, files and streams into documents.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "ffi/boundary.h"
#include "ffi/document.h"
#include "ffi/open_file.h"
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

// The length of an open regular file, or 0 when it is none or cannot tell:
// a hint only. Not from seeking to the end: a directory, which opens and
// then fails to read, may seek to an end far beyond any memory.
std::size_t fileLength(std::FILE* file) noexcept {
#ifdef _WIN32
    struct _stat64 st {};
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return 0;
#else
    struct stat st {};
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
#endif
    return st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// The rest of an open file, read straight into one buffer sized from its
// length, so that the read itself is the only copy of the text: the file
// read in chunks appended to a string copied the 20 MB document of the
// benchmark twice and held up to twice its size. Throws std::bad_alloc;
// false on a read error.
bool readRest(std::FILE* file, std::unique_ptr<char[]>& bytes, std::size_t& size) {
    // One byte more than the length, for the read that finds the end.
    std::size_t capacity = fileLength(file) + 1;
    if (capacity < 4096) capacity = 4096;
    bytes = std::make_unique_for_overwrite<char[]>(capacity);
    size = 0;
    for (;;) {
        if (size == capacity) {  // the file grew, or its length was unknown
            auto grown = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(grown.get(), bytes.get(), size);
            bytes = std::move(grown);
            capacity *= 2;
        }
        const std::size_t got = std::fread(bytes.get() + size, 1, capacity - size, file);
        if (got == 0) break;
        size += got;
    }
    // A read error must not pass for the end of the file: parsing the
    // bytes read so far would silently lose the rest.
    return !std::ferror(file);
}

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
        std::unique_ptr<std::FILE, FileCloser> file(vesk::openForReading(path));
        if (!file) return fail(err, std::string("could not open: ") + path);
        std::unique_ptr<char[]> text;
        std::size_t size = 0;
        if (!readRest(file.get(), text, size)) return fail(err, "file read error");
        file.reset();
        return parseToDocument(std::string_view(text.get(), size), path);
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
