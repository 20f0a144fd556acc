// The base protocol of the language server: messages framed by a
// `Content-Length` header, read from and written to streams the caller
// keeps open.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vesk_tool::lsp {

enum class ReadStatus {
    Message,    // `body` holds the content of one message
    Malformed,  // a header part without a usable Content-Length, or a body cut short or too long
    End,        // the stream ended between messages
};

// Reads the next message's content into `body`. After Malformed the stream
// stands after the header part (and after a body too long to keep), so
// reading can go on.
ReadStatus readMessage(std::FILE* in, std::string& body);

// The JSON text of a message. Text that is not UTF-8 (a document may hold
// any bytes) is sent with U+FFFD in its place.
std::string messageText(const nlohmann::json& message);

// Writes one message, its JSON text given, and flushes. False when the
// write fails.
bool writeMessage(std::FILE* out, std::string_view body);

}  // namespace vesk_tool::lsp
