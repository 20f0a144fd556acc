// Checked writing: every write, flush and close is checked, and a failure
// is reported once, naming the output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vesk_tool {

// How written lines end: the library writes line feeds; files whose lines
// end in CR LF get them back.
enum class Newline { Lf, CrLf };

class Output {
public:
    // Writes to `file`, which stays the caller's; `name` is what errors show.
    Output(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}

    // Writes the bytes as they are, straight from the caller's buffer. False
    // once any write to this output has failed.
    bool write(std::string_view text);

    // Writes text whose lines end in line feeds, with the line ending given.
    bool writeLines(std::string_view text, Newline newline);

    // Flushes the stream's buffer; false on failure (reported).
    bool flush();

    // Records a failure of this output with the errno value: reported once,
    // except a closed pipe, which ends the output quietly.
    void fail(int errnum);

    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    std::string name_;
    bool failed_ = false;
};

// The process's standard output.
Output& standardOutput();

// Flushes and closes standard output; false when that or any earlier write
// to it failed.
bool closeStandardOutput();

// True when `text`, its line feeds written as `newline` says, gives exactly
// the bytes of `original`.
bool sameAfterNewlines(std::string_view original, std::string_view text, Newline newline);

}  // namespace vesk_tool
