/*
 * Builds each message as one string, escapes the caller's text in it and sends it to standard
 * error in a single write. The reporting functions differ only in the prefix and line ending they
 * add around that text.
 */
#include "diagnostics.h"

#include <cstdio>
#include <cstring>

#include "utf8.h"

namespace vesk_tool {

namespace {

void write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

std::string escapeForTerminal(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            // A length of zero means no valid sequence starts here. Only this byte is then
            // escaped, and the next one is examined afresh.
            if (const std::size_t n = utf8Length(text, i)) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        } else if ((b >= 0x20 && b != 0x7F) || b == '\n' || b == '\t') {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Two hex digits, high half first: byte 0x1B gives 1 and 11, written as \x1b.
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
        ++i;
    }
    return out;
}

void reportError(std::string_view subject, std::string_view message) {
    std::string line = "vesk: ";
    if (!subject.empty()) line += escapeForTerminal(subject) + ": ";
    line += escapeForTerminal(message);
    // A message that brings its own final line break does not get a second one.
    if (line.back() != '\n') line += '\n';
    write(line);
}

void reportUsageError(std::string_view message, std::string_view command) {
    // The line break inside the message survives escaping, so the help hint stands on its own
    // line.
    reportError("", std::string(message) + "\nRun '" + std::string(command) + " --help' for usage.");
}

void reportWarning(std::string_view subject, unsigned line, std::string_view message) {
    write(escapeForTerminal(subject) + ":" + std::to_string(line) + ": warning: " + escapeForTerminal(message) + "\n");
}

void reportNote(std::string_view subject, unsigned line, std::string_view message) {
    write(escapeForTerminal(subject) + ":" + std::to_string(line) + ": note: " + escapeForTerminal(message) + "\n");
}

std::string systemReason(int errnum) { return std::strerror(errnum); }

}  // namespace vesk_tool
