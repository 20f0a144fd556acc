/*
 * Appends JSON pieces directly to a string, calling the JSON library only for text that needs
 * escaping or holds bytes outside ASCII.
 */
#include "lsp/json_text.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace vesk_tool::lsp {

namespace {

void appendPosition(std::string& out, Position p) {
    out += "{\"line\":";
    appendNumber(out, p.line);
    out += ",\"character\":";
    appendNumber(out, p.character);
    out += '}';
}

}  // namespace

void appendJsonText(std::string& out, std::string_view text) {
    // Bytes from 0x80 up fail this test whether `char` is signed or not. Empty text passes and
    // gives two quotes.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!plain) {
        // The replace handler matters: by default the library throws on malformed UTF-8.
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendNumber(std::string& out, std::uint32_t n) {
    // Ten digits fit the largest value, 4294967295, so the conversion cannot run out of room and
    // `ec` needs no check.
    char digits[10];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
}

void appendRange(std::string& out, const LineIndex& lines, std::uint64_t start, std::uint64_t end) {
    out += "{\"start\":";
    appendPosition(out, lines.positionOf(start));
    out += ",\"end\":";
    appendPosition(out, lines.positionOf(end));
    out += '}';
}

}  // namespace vesk_tool::lsp
