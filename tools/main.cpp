// vesk: format, check, query, sort and convert vesk documents.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document_io.h"
#include "json.h"
#include "query.h"
#include "vesk.h"

using namespace vesk_tool;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;  // a document could not be read, found or written
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: vesk COMMAND [OPTIONS] [FILE]\n"
    "\n"
    "  format [--indent UNIT] [FILE]      write the document as canonical text\n"
    "  check FILE...                      report the first error of each file\n"
    "  get [--indent UNIT] FILE PATH      print the value at PATH: keys, positions,\n"
    "                                     row keys and columns joined by '.'\n"
    "                                     ('\\.' is a dot inside a key)\n"
    "  sort [--weight KEY=W]... [FILE]    write the document with the keys of every\n"
    "                                     block ordered: strings first, then by key;\n"
    "                                     with weights, heavy keys first\n"
    "  json [FILE]                        convert the document to JSON\n"
    "\n"
    "FILE '-' or absent reads standard input. The indent UNIT is one tab by default.\n";

int usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

struct Args {
    std::string indent = "\t";
    std::vector<std::string> weightKeys;
    std::vector<float> weights;
    std::vector<std::string> operands;
};

// Parses options and operands; false on a malformed option.
bool parseArgs(int argc, char** argv, Args& args) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--indent" && i + 1 < argc) {
            args.indent = argv[++i];
        } else if (a == "--weight" && i + 1 < argc) {
            const std::string_view w = argv[++i];
            const std::size_t eq = w.rfind('=');
            if (eq == std::string_view::npos) return false;
            char* end = nullptr;
            const std::string number(w.substr(eq + 1));
            const float weight = std::strtof(number.c_str(), &end);
            if (number.empty() || *end != '\0') return false;
            args.weightKeys.emplace_back(w.substr(0, eq));
            args.weights.push_back(weight);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return false;
        } else {
            args.operands.emplace_back(a);
        }
    }
    return true;
}

std::string inputOf(const Args& args) { return args.operands.empty() ? "-" : args.operands[0]; }

int writeWhole(const vesk_doc* doc, const std::string& indent) {
    std::string text;
    if (!writeNode(doc, 0, indent, text)) return kFailed;
    print(text);
    return kOk;
}

int format(const Args& args) {
    if (args.operands.size() > 1) return usage();
    Doc doc = load(inputOf(args));
    return doc ? writeWhole(doc.get(), args.indent) : kFailed;
}

int check(const Args& args) {
    if (args.operands.empty()) return usage();
    int result = kOk;
    for (const std::string& path : args.operands) {
        if (!load(path)) result = kFailed;
    }
    return result;
}

int get(const Args& args) {
    if (args.operands.size() != 2) return usage();
    Doc doc = load(args.operands[0]);
    if (!doc) return kFailed;
    Found found;
    std::string why;
    if (!resolve(doc.get(), splitPath(args.operands[1]), found, why)) {
        reportError(why);
        return kFailed;
    }
    const vesk_doc* d = doc.get();
    std::string text;
    if (found.isCell) {
        text = viewText(found.cell);
    } else if (vesk_node_kind(d, found.node) == VESK_KIND_STRING) {
        text = viewText(vesk_string_get(d, found.node));
    } else if (vesk_node_kind(d, found.node) == VESK_KIND_ROW) {
        // A row is no value of its own in the text: one line per cell.
        for (uint64_t i = 0; i < vesk_row_col_count(d, found.node); ++i) {
            if (i) text += '\n';
            text += viewText(vesk_row_col_name_at(d, found.node, i));
            text += ' ';
            text += viewText(vesk_row_col_value_at(d, found.node, i));
        }
    } else if (!writeNode(d, found.node, args.indent, text)) {
        return kFailed;
    }
    print(text);
    print("\n");
    return kOk;
}

int sort(const Args& args) {
    if (args.operands.size() > 1) return usage();
    Doc doc = load(inputOf(args));
    if (!doc) return kFailed;
    if (args.weights.empty()) {
        vesk_doc_order(doc.get());
    } else {
        std::vector<const char*> keys;
        for (const std::string& k : args.weightKeys) keys.push_back(k.c_str());
        vesk_doc_order_weighted(doc.get(), keys.data(), args.weights.data(), keys.size());
    }
    return writeWhole(doc.get(), args.indent);
}

int json(const Args& args) {
    if (args.operands.size() > 1) return usage();
    Doc doc = load(inputOf(args));
    if (!doc) return kFailed;
    std::string text;
    appendJson(doc.get(), vesk_doc_root(doc.get()), text);
    text += '\n';
    print(text);
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    Args args;
    if (!parseArgs(argc, argv, args)) return usage();
    if (command == "format") return format(args);
    if (command == "check") return check(args);
    if (command == "get") return get(args);
    if (command == "sort") return sort(args);
    if (command == "json") return json(args);
    return usage();
}
