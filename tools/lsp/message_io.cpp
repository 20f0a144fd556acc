#include "lsp/message_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vesk_tool::lsp {

namespace {

// No client sends headers this long or documents this large; past these a
// message is read over and refused rather than kept in memory.
constexpr std::size_t kMaxHeaderLine = 4096;
constexpr std::uint64_t kMaxBody = std::uint64_t{1} << 30;

// One header line without its CR LF (a bare LF is taken too). False at the
// end of the stream before any byte; `tooLong` when it was cut.
bool readLine(std::FILE* in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c = std::getc(in);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(in)) {
        if (line.size() < kMaxHeaderLine) line += static_cast<char>(c);
        else tooLong = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ReadStatus readMessage(std::FILE* in, std::string& body) {
    std::string line;
    bool tooLong = false;
    bool malformed = false;
    bool sawHeader = false;
    std::uint64_t length = 0;
    bool haveLength = false;
    // Blank lines before a header part are skipped, so stray line breaks
    // between messages do no harm.
    while (true) {
        if (!readLine(in, line, tooLong)) return sawHeader ? ReadStatus::Malformed : ReadStatus::End;
        if (line.empty() && !tooLong) {
            if (sawHeader) break;
            continue;
        }
        sawHeader = true;
        const std::size_t colon = line.find(':');
        if (tooLong || colon == std::string::npos) {
            malformed = true;
            continue;
        }
        if (!equalsIgnoringCase(std::string_view(line).substr(0, colon), "Content-Length")) continue;
        std::string_view value = std::string_view(line).substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        haveLength = ec == std::errc() && end == value.data() + value.size() && !value.empty();
        if (!haveLength) malformed = true;
    }
    if (malformed || !haveLength) return ReadStatus::Malformed;
    if (length > kMaxBody) {
        char skipped[65536];
        for (std::uint64_t left = length; left > 0;) {
            const std::size_t n = std::fread(skipped, 1, std::min<std::uint64_t>(left, sizeof skipped), in);
            if (n == 0) break;
            left -= n;
        }
        return ReadStatus::Malformed;
    }
    body.resize(static_cast<std::size_t>(length));
    const std::size_t got = length ? std::fread(body.data(), 1, body.size(), in) : 0;
    if (got != length) {
        body.clear();
        return ReadStatus::Malformed;
    }
    return ReadStatus::Message;
}

std::string messageText(const nlohmann::json& message) {
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool writeMessage(std::FILE* out, std::string_view body) {
    const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
           std::fwrite(body.data(), 1, body.size(), out) == body.size() && std::fflush(out) == 0;
}

}  // namespace vesk_tool::lsp
