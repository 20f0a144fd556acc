/*
 * Builds the texts handed to C callers: a static empty view, and error messages in malloc blocks,
 * which vesk_error_clear later releases with free. When the body run by reporting throws,
 * reportCurrentException rethrows the exception in flight to learn its type and fills the record
 * from it. The message pointer is overwritten without freeing an earlier one, so the record has to
 * be cleared first.
 */
#include "ffi/boundary.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace vesk {

namespace {
const char kEmpty[1] = {'\0'};
}

vesk_str emptyView() noexcept { return vesk_str{kEmpty, 0}; }

void setErrorMessage(vesk_error* err, std::string_view message) noexcept {
    if (!err) return;
    char* block = static_cast<char*>(std::malloc(message.size() + 1));
    if (!block) return;
    if (!message.empty()) std::memcpy(block, message.data(), message.size());
    block[message.size()] = '\0';
    err->message = block;
    err->message_len = message.size();
}

void reportCurrentException(vesk_error* err) noexcept {
    if (!err) return;
    try {
        throw;
    } catch (const ParseError& e) {
        err->code = static_cast<std::int32_t>(e.code);
        err->line = e.pos.line;
        err->column = static_cast<std::uint32_t>(e.pos.column);
        err->offset = e.pos.offset;
        setErrorMessage(err, e.rendered());
    } catch (const std::exception& e) {
        const char* what = e.what();
        const std::string_view prefix = "exception: ";
        const std::size_t n = std::strlen(what);
        char* block = static_cast<char*>(std::malloc(prefix.size() + n + 1));
        if (!block) return;
        std::memcpy(block, prefix.data(), prefix.size());
        // Copies n + 1 bytes to bring the closing NUL along, while message_len leaves it out.
        std::memcpy(block + prefix.size(), what, n + 1);
        err->message = block;
        err->message_len = prefix.size() + n;
    } catch (...) {
        setErrorMessage(err, "unknown exception");
    }
}

}  // namespace vesk
