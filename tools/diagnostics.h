// Messages on standard error: errors and warnings naming what they are
// about, with the bytes of the input made safe to show.
#pragma once

#include <string>
#include <string_view>

namespace vesk_tool {

// The text with control bytes and bytes that are not UTF-8 written as \xNN
// (line breaks kept), so input shown in a message cannot drive the terminal.
std::string escapeForTerminal(std::string_view text);

// "vesk: SUBJECT: MESSAGE" on standard error; an empty subject is left out.
// Both are escaped.
void reportError(std::string_view subject, std::string_view message);

// "vesk: MESSAGE" and a pointer to the help of `command` ("vesk" or
// "vesk format"), for an invalid command line.
void reportUsageError(std::string_view message, std::string_view command);

// "SUBJECT:LINE: warning: MESSAGE" on standard error.
void reportWarning(std::string_view subject, unsigned line, std::string_view message);

// "SUBJECT:LINE: note: MESSAGE" on standard error.
void reportNote(std::string_view subject, unsigned line, std::string_view message);

// The text of the C library's errno value, for system errors.
std::string systemReason(int errnum);

}  // namespace vesk_tool
