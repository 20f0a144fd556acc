// The tool's commands, one function each, called by main() once the command
// line is parsed. Each returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "output.h"
#include "vesk.h"

namespace vesk_tool {

constexpr int kOk = 0;
constexpr int kFailed = 1;  // a document could not be read, found or written
constexpr int kUsage = 2;

// How `format` and the editing commands end lines: as the input does, or
// always one way.
enum class NewlineMode { Keep, Lf, CrLf };

// Where the indentation unit comes from: `indent`, or the input's own
// (its first indented line: a tab, or its run of spaces).
enum class IndentMode { Unit, Keep };

// What the commands writing vesk text share.
struct TextOptions {
    std::string indent = "\t";  // with IndentMode::Unit
    IndentMode indentMode = IndentMode::Unit;
    bool indentGiven = false;  // --indent was on the command line
    NewlineMode newline = NewlineMode::Keep;
    bool quiet = false;  // no warnings about comments and byte-order marks
    // set, rm and sort: write the whole document in canonical form rather
    // than change only the bytes the edit changes.
    bool canonical = false;
};

struct FormatOptions {
    TextOptions text;
    std::vector<std::string> files;
    bool check = false;
    bool write = false;
    bool diff = false;  // print a unified diff instead of the text (or the name, with check)
};

struct SortOptions {
    TextOptions text;
    std::vector<std::string> files;    // none: standard input
    std::vector<std::string> weights;  // KEY=W
    bool stripByteOrderMark = false;
    bool check = false;
    bool write = false;
};

struct EditOptions {
    TextOptions text;
    std::string file;
    std::string path;
    std::string value;
    bool valueIsVesk = false;
    bool valueIsRow = false;
    bool column = false;  // rm: PATH names a column of a table
    bool write = false;
    bool stripByteOrderMark = false;  // set and rm; get leaves the mark alone
};

struct JsonOptions {
    std::string file = "-";
    bool lossy = false;
    TextOptions text;
};

int runFormat(const FormatOptions& options);
int runCheck(const std::vector<std::string>& files, bool quiet);
int runSort(const SortOptions& options);
int runGet(const EditOptions& options);
int runSet(const EditOptions& options);
int runRemove(const EditOptions& options);
int runJson(const JsonOptions& options);
int runFromJson(const JsonOptions& options);

struct Source;

// Writes the document read from `source`: in place when `inPlace` (a file
// whose text would not change is not touched), else to standard output, in
// which case the source's text is let go of before the document is
// written, so that the two are never held at once. `tail` (lines ended by
// line feeds) is written after the document. Returns the exit status.
int emitDocument(const vesk_doc* doc, Source& source, const TextOptions& options, bool inPlace,
                 std::string_view tail = {});

// Prints the source's name and fails when the document, then `tail`, does
// not write as the source's text (line endings aside): the check of
// --check. Returns the exit status.
int checkWritten(const vesk_doc* doc, const Source& source, const TextOptions& options, std::string_view tail = {});

// The line ending to write for an input text: CR LF when its first line
// ends in one and the mode keeps it.
Newline newlineFor(NewlineMode mode, std::string_view input);

// The indentation unit to write for an input text: the options' unit, or
// with IndentMode::Keep the text's own: its first line that starts with a
// blank starts with a tab ("\t") or with N spaces (N, at most 16); a text
// with no such line gives a tab.
std::string indentFor(const TextOptions& options, std::string_view input);

}  // namespace vesk_tool
