/*
 * Wraps the vesk library's parse and serialize calls, turning a failure into a message on standard
 * error and a null or false result.
 */
#include "document_io.h"

#include <cstdio>

namespace vesk_tool {

void reportError(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    // The empty test comes first because back() needs at least one character.
    if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
}

namespace {
// The view borrows the error's own text, so use it before vesk_error_clear.
std::string_view messageOf(const vesk_error& err) {
    return err.message ? std::string_view(err.message, static_cast<std::size_t>(err.message_len))
                       : std::string_view("out of memory");
}
}  // namespace

Doc load(const std::string& path) {
    vesk_error err{};
    vesk_doc* doc = path == "-" ? vesk_doc_parse_fp(stdin, "<stdin>", &err) : vesk_doc_parse_file(path.c_str(), &err);
    if (!doc) reportError(messageOf(err));
    vesk_error_clear(&err);
    return Doc(doc);
}

bool writeNode(const vesk_doc* doc, vesk_node node, std::string_view indent, std::string& out) {
    vesk_error err{};
    vesk_owned_str text = vesk_node_serialize(doc, node, indent.data(), indent.size(), &err);
    if (!text.ptr) {
        reportError(messageOf(err));
        vesk_error_clear(&err);
        return false;
    }
    // Copied before the library's buffer is freed; on failure `out` keeps its old contents.
    out.assign(text.ptr, static_cast<std::size_t>(text.len));
    vesk_owned_str_free(&text);
    return true;
}

}  // namespace vesk_tool
