// vesk: format, check, query, edit, sort and convert vesk documents.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"
#include "diagnostics.h"
#include "lsp/server.h"
#include "platform.h"

using namespace vesk_tool;

namespace {

// --indent N (0 to 16 spaces), tab, or keep (the input's own unit);
// anything else would write text that does not read back as the same
// document.
void addIndent(CLI::App* command, TextOptions& text, const char* help) {
    // The validator given to check() runs before the callback, so the callback only sees tab, keep
    // or a number from 0 to 16. Both run during app.parse, after this function has returned: text
    // is held by reference and must live until then, as the option structs in main do.
    command
        ->add_option_function<std::string>(
            "--indent",
            [&text](const std::string& value) {
                // Kept apart from the mode, since the end of main must tell an explicit --indent
                // tab from no option at all.
                text.indentGiven = true;
                text.indentMode = value == "keep" ? IndentMode::Keep : IndentMode::Unit;
                // With keep the unit string stays as it was; 4 gives four spaces and 0 an empty
                // unit.
                if (value == "tab") text.indent = "\t";
                else if (value != "keep") text.indent = std::string(static_cast<std::size_t>(std::stoi(value)), ' ');
            },
            help)
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                if (value == "tab" || value == "keep") return {};
                // The length limit keeps std::stoi within range and the digit test keeps it from
                // throwing: 16 passes, 17 is stopped by the limit below, 100 by its length and -1
                // by its sign.
                const bool digits =
                    !value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos;
                if (!digits || std::stoi(value) > 16) {
                    return "expected 'tab', 'keep' or a number of spaces from 0 to 16, got '" + value + "'";
                }
                return {};
            },
            "", "indentation unit"))
        ->type_name("tab|N|keep");
}

const char kIndentHelp[] = "indentation: 'tab' (the default), 0 to 16 spaces, or 'keep' the file's own";
// For set, rm and sort, whose indent mode main switches to Keep after parsing; the exception named
// here must match the conditions there.
const char kIndentKeepHelp[] =
    "indentation of what the edit writes: 'tab', 0 to 16 spaces, or 'keep' the file's own (the default, but for "
    "--canonical to standard output: 'tab')";

// Without the option the callback does not run and text.newline keeps its initial value. The
// validator refuses other words first, so the callback's last branch stands for keep alone.
void addNewline(CLI::App* command, TextOptions& text) {
    command
        ->add_option_function<std::string>(
            "--newline",
            [&text](const std::string& value) {
                text.newline = value == "lf" ? NewlineMode::Lf : value == "crlf" ? NewlineMode::CrLf : NewlineMode::Keep;
            },
            "line endings: lf, crlf, or keep the input's (the default); lf or crlf rewrite every line")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                if (value == "lf" || value == "crlf" || value == "keep") return {};
                return "expected lf, crlf or keep, got '" + value + "'";
            },
            "", "line ending"))
        ->type_name("lf|crlf|keep");
}

// set, rm and sort change only the bytes of what they change, unless asked
// for the whole document in canonical form.
void addCanonical(CLI::App* command, TextOptions& text) {
    command->add_flag("--canonical", text.canonical,
                      "write the whole document in canonical form, not only what the edit changes");
}

void addQuiet(CLI::App* command, bool& quiet) {
    command->add_flag("-q,--quiet", quiet, "no warnings about comments the format drops or moves");
}

// In the path a\.b.c the first key is a.b and the second is c. The text has no closing period, as
// set appends one with a sentence of its own.
const char kPathHelp[] =
    "PATH: keys, list positions, table row positions, keyed-table row keys and "
    "column names joined by '.'; '\\.' is a dot inside a key, '\\\\' a backslash; "
    "the empty path is the whole document";

}  // namespace

// Gives each command that takes options variables of its own, parses, settles the indentation
// defaults and runs the one command chosen. CLI11 fills these locals through references, so they
// must stay in scope until the parse is done.
int main(int argc, char** nativeArgv) {
#ifdef SIGXFSZ
    // Past a file size limit a write then fails with EFBIG and is reported,
    // and the temporary file of an in-place rewrite is removed, instead of
    // the process being killed halfway.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    // Bytes pass through unchanged: line endings are the tool's to choose.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    useUtf8Console();
    // Names and values in UTF-8 whatever the system's code page.
    std::vector<std::string> arguments = utf8Arguments(argc, nativeArgv);
    // These pointers lead into the strings of arguments, so that vector must not be changed while
    // argv is in use. argc is taken from the same list, so count and pointers agree.
    std::vector<char*> argvInUtf8;
    for (std::string& a : arguments) argvInUtf8.push_back(a.data());
    argc = static_cast<int>(argvInUtf8.size());
    char** argv = argvInUtf8.data();
    CLI::App app{"vesk: format, check, query, edit, sort and convert vesk documents.\n"
                 "FILE '-' or absent reads standard input. Exit status: 0 success, "
                 "1 a document could not be read, found or written, 2 a usage error.",
                 "vesk"};
    app.set_version_flag("--version", VESK_VERSION);
    // Exactly one command per run: none is a parse error, and the chain at the end never has two
    // to choose from.
    app.require_subcommand(1);

    FormatOptions format;
    CLI::App* formatCmd = app.add_subcommand("format", "write documents as canonical text");
    formatCmd->add_option("FILE", format.files, "files to format (none: standard input)")->type_name("");
    formatCmd->add_flag("--check", format.check, "print the name of each file not in canonical form; change nothing");
    formatCmd->add_flag("-w,--write", format.write, "rewrite each file in place, atomically");
    addIndent(formatCmd, format.text, kIndentHelp);
    addNewline(formatCmd, format.text);
    addQuiet(formatCmd, format.text.quiet);
    // The other option is looked up by name, so --write has to be added before this line. The
    // exclusion holds in either order on the command line.
    formatCmd->get_option("--check")->excludes("--write");
    formatCmd->add_flag("--diff", format.diff,
                        "print a unified diff of what would change instead of the text (with --check: exit 1 if any)")
        ->excludes("--write");

    std::vector<std::string> checkFiles;
    bool checkQuiet = false;
    CLI::App* checkCmd = app.add_subcommand("check", "report the first error of each file");
    checkCmd->add_option("FILE", checkFiles, "files to check")->type_name("")->required();
    addQuiet(checkCmd, checkQuiet);

    EditOptions get;
    CLI::App* getCmd = app.add_subcommand("get", "print the value at PATH");
    getCmd->footer(kPathHelp);
    // CLI11 fills operands in the order they are added, so FILE must stay ahead of PATH, and in
    // set PATH ahead of VALUE.
    getCmd->add_option("FILE", get.file, "the document")->type_name("")->required();
    getCmd->add_option("PATH", get.path, "where the value is")->type_name("")->required();
    addIndent(getCmd, get.text, kIndentHelp);

    EditOptions set;
    CLI::App* setCmd = app.add_subcommand("set", "set the value at PATH, creating missing blocks on the way");
    setCmd->footer(std::string(kPathHelp) + ". A list position equal to the length appends.");
    setCmd->add_option("FILE", set.file, "the document")->type_name("")->required();
    setCmd->add_option("PATH", set.path, "where the value goes")->type_name("")->required();
    setCmd->add_option("VALUE", set.value, "a string, or vesk text with --vesk")->type_name("")->required();
    setCmd->add_flag("--vesk", set.valueIsVesk, "VALUE is vesk text of a block or list, written as in a file: '{', one entry or item per line, '}' or ']'");
    // --row and --vesk are two readings of the same VALUE, so they cannot be combined; with
    // neither, it is a plain string.
    setCmd->add_flag("--row", set.valueIsRow, "VALUE is one table row as written in a file: its cells in column order")
        ->excludes("--vesk");
    setCmd->add_flag("-w,--write", set.write, "rewrite the file in place, atomically, instead of printing it");
    setCmd->add_flag("--strip-bom", set.stripByteOrderMark, "remove a byte-order mark at the start of the file (else refused)");
    addCanonical(setCmd, set.text);
    addIndent(setCmd, set.text, kIndentKeepHelp);
    addNewline(setCmd, set.text);

    EditOptions rm;
    CLI::App* rmCmd = app.add_subcommand("rm", "remove the entry, list item or row at PATH");
    rmCmd->footer(kPathHelp);
    rmCmd->add_option("FILE", rm.file, "the document")->type_name("")->required();
    rmCmd->add_option("PATH", rm.path, "what to remove")->type_name("")->required();
    rmCmd->add_flag("--column", rm.column, "PATH is TABLE.COLUMN: remove the column from the table and every row");
    rmCmd->add_flag("-w,--write", rm.write, "rewrite the file in place, atomically, instead of printing it");
    rmCmd->add_flag("--strip-bom", rm.stripByteOrderMark, "remove a byte-order mark at the start of the file (else refused)");
    addCanonical(rmCmd, rm.text);
    addIndent(rmCmd, rm.text, kIndentKeepHelp);
    addNewline(rmCmd, rm.text);

    SortOptions sort;
    CLI::App* sortCmd = app.add_subcommand(
        "sort", "write the document with the keys of every block ordered: strings first, then by key; "
                "with weights, heavy keys first");
    sortCmd->add_option("FILE", sort.files, "the documents (none: standard input)")->type_name("");
    sortCmd->add_flag("--check", sort.check, "print the name of each file whose keys are not in order; change nothing");
    sortCmd->add_flag("-w,--write", sort.write, "rewrite each file in place, atomically");
    sortCmd->get_option("--check")->excludes("--write");
    // CLI11 would by default let one --weight of a list option take the operands after it: in
    // --weight a=2 notes.vesk the file name would become a second weight. As set here, each weight
    // needs its own --weight.
    sortCmd->add_option("--weight", sort.weights, "the weight W of KEY (repeatable)")->type_name("KEY=W")->allow_extra_args(false);
    sortCmd->add_flag("--strip-bom", sort.stripByteOrderMark, "remove a byte-order mark at the start of the file (else refused)");
    addCanonical(sortCmd, sort.text);
    addIndent(sortCmd, sort.text, kIndentKeepHelp);

    JsonOptions json;
    CLI::App* jsonCmd = app.add_subcommand("json", "convert a document to JSON");
    jsonCmd->add_option("FILE", json.file, "the document (default: standard input)")->type_name("");
    jsonCmd->add_flag("--lossy", json.lossy, "replace bytes that are not UTF-8 by U+FFFD instead of failing");

    JsonOptions fromJson;
    CLI::App* fromJsonCmd = app.add_subcommand("from-json", "convert JSON to a canonical vesk document");
    fromJsonCmd->add_option("FILE", fromJson.file, "the JSON text (default: standard input)")->type_name("");
    addIndent(fromJsonCmd, fromJson.text, kIndentHelp);

    CLI::App* lspCmd = app.add_subcommand(
        "lsp", "serve the Language Server Protocol on standard input and output, for editors");

    // CLI11 would take an unknown command for a stray operand...
    const auto known = [&app](const std::string& name) {
        // An empty filter makes get_subcommands return all the commands defined; the call without
        // an argument further down returns only those parsed.
        for (const CLI::App* sub : app.get_subcommands({})) {
            if (sub->get_name() == name) return true;
        }
        return false;
    };
    // An empty first argument counts as an unknown command too, since its first byte is the
    // terminating zero and no command has an empty name.
    if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
        reportUsageError(std::string("unknown command '") + argv[1] + "'", "vesk");
        return kUsage;
    }
    // ... and report an unknown option before a command as a missing command.
    const std::string first = argc > 1 ? argv[1] : "";
    // vesk --write format ends here with '--write' named, and so does a lone '-', which means
    // standard input only after a command. The options let through are those the top level itself
    // accepts.
    if (!first.empty() && first[0] == '-' && first != "-h" && first != "--help" && first != "--version") {
        reportUsageError("unknown option '" + first + "'", "vesk");
        return kUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and the version go to standard output with status 0.
        if (e.get_exit_code() == 0) return app.exit(e);
        CLI::App* failing = &app;
        // The last command the parser entered is the one at fault: vesk get without operands is
        // reported under 'vesk get'. If it entered none, the report stays with plain vesk.
        for (CLI::App* sub : app.get_subcommands()) failing = sub;
        const std::string command = failing == &app ? "vesk" : "vesk " + failing->get_name();
        reportUsageError(e.what(), command);
        return kUsage;
    }

    // An edit keeps the file's indentation unless told otherwise: what it
    // adds is indented with the file's own unit, and a canonical rewrite in
    // place keeps it too.
    for (EditOptions* edit : {&set, &rm}) {
        // Only --canonical to standard output is left at the struct's own default; with --write
        // the same command keeps the file's unit. An explicit --indent wins either way. This has
        // to come after the parse and before the command runs.
        if ((edit->write || !edit->text.canonical) && !edit->text.indentGiven) edit->text.indentMode = IndentMode::Keep;
    }
    // --check is treated like --write here, so both work on a file with the same indent mode.
    if ((sort.write || sort.check || !sort.text.canonical) && !sort.text.indentGiven) {
        sort.text.indentMode = IndentMode::Keep;
    }

    // Stands only if no branch below runs, which the demand for one command rules out.
    int status = kUsage;
    if (formatCmd->parsed()) status = runFormat(format);
    else if (checkCmd->parsed()) status = runCheck(checkFiles, checkQuiet);
    else if (getCmd->parsed()) status = runGet(get);
    else if (setCmd->parsed()) status = runSet(set);
    else if (rmCmd->parsed()) status = runRemove(rm);
    else if (sortCmd->parsed()) status = runSort(sort);
    else if (jsonCmd->parsed()) status = runJson(json);
    else if (fromJsonCmd->parsed()) status = runFromJson(fromJson);
    else if (lspCmd->parsed()) status = lsp::serve();
    // The call comes first in the condition so that it is made whatever the status is. A failure
    // there turns success into kFailed, while a failing status from the command is kept.
    if (!closeStandardOutput() && status == kOk) status = kFailed;
    return status;
}
