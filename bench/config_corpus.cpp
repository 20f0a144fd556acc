/*
 * Builds one made-up fleet configuration and writes it as two texts at once, so that both hold the
 * same entries in the same order. A Generator chooses keys and values and hands them to a
 * TwinWriter, which appends them to the vesk string and the JSON string in the same call. The
 * writer tracks nesting depth for vesk and a stack of comma flags for JSON, so blocks must be
 * closed as they were opened and finish() comes last. The large document's services draw from one
 * seeded engine, which makes the order of the draws part of the result.
 */
#include "config_corpus.h"

#include <iterator>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace vesk_bench {

namespace {

// A bare vesk word: not empty, no whitespace, no delimiter, not the word key.
bool isBare(std::string_view s) {
    // An empty string would vanish between two spaces, and the word key opens the header of a
    // keyed table, so both have to be quoted.
    if (s.empty() || s == "key") return false;
    for (char c : s) {
        switch (c) {
        case ' ': case '\t': case '\n': case '\r': case '\v': case '\f':
        case '[': case ']': case '{': case '}': case '"': case '#':
            return false;
        default:
            break;
        }
    }
    // A backslash does not prevent a bare word: C:\logs\fleet passes.
    return true;
}

// The text quoted, with the five escapes vesk and JSON share; the
// generator's texts hold no control bytes besides these three.
void appendQuotedEscaped(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        // Bytes of multi-byte characters such as the é in café land here and are copied unchanged.
        default: out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendJsonString(std::string& out, std::string_view s) { appendQuotedEscaped(out, s); }

// Escapes are written only inside quotes. C:\logs\fleet goes out bare with single backslashes,
// while a value that also holds a space is quoted and has its backslashes doubled.
void appendVeskToken(std::string& out, std::string_view s) {
    if (isBare(s)) {
        out.append(s);
        return;
    }
    appendQuotedEscaped(out, s);
}

// One table line. Plain tables expect as many cells as columns, keyed tables one more; nothing
// checks this.
struct TableRow {
    std::string comment;  // empty for none
    std::vector<std::string> cells;  // for a keyed table, the row key first
};

// Writes the same entries to both texts: vesk with tab indentation and
// comments, JSON compact and without them.
class TwinWriter {
public:
    // The JSON root needs a brace, the vesk root does not. The first flag stands for that root
    // object, so jsonKey() can read first_.back() before a block has been opened. Both strings are
    // held by reference and must outlive the writer.
    TwinWriter(std::string& vesk, std::string& json) : v_(vesk), j_(json) {
        j_.push_back('{');
        first_.push_back(true);
    }

    // Closes the root brace alone, so each openBlock() must have had its closeBlock() by now.
    void finish() { j_.push_back('}'); }

    // Values become JSON strings even when they look like numbers or booleans: port 8080 gives
    // "port":"8080". The trailing comment is copied as it is onto the line of the value, so it
    // must not contain a line break.
    void scalar(std::string_view key, std::string_view value, std::string_view comment = {},
                std::string_view trailing = {}) {
        commentLines(comment);
        indent();
        appendVeskToken(v_, key);
        v_.push_back(' ');
        appendVeskToken(v_, value);
        if (!trailing.empty()) {
            v_.append("  # ");
            v_.append(trailing);
        }
        v_.push_back('\n');
        jsonKey(key);
        appendJsonString(j_, value);
    }

    void openBlock(std::string_view key, std::string_view comment = {}) {
        commentLines(comment);
        indent();
        appendVeskToken(v_, key);
        v_.append(" {\n");
        ++depth_;
        // The key belongs to the enclosing object, so it is written, with its comma, before the
        // flag for the new object is pushed.
        jsonKey(key);
        j_.push_back('{');
        first_.push_back(true);
    }

    void closeBlock() {
        // Stepping out first lines the closing brace up with the key that opened the block.
        --depth_;
        indent();
        v_.append("}\n");
        j_.push_back('}');
        // Uncovers the flag of the enclosing object, which openBlock() has already set to false,
        // so the next key there gets a comma.
        first_.pop_back();
    }

    void list(std::string_view key, const std::vector<std::string>& items, std::string_view comment = {}) {
        // Writes the key to both texts but the opening bracket to vesk alone; the JSON one is left
        // to the caller, since lists and tables need an array and keyed tables an object.
        openBracket(key, comment);
        j_.push_back('[');
        for (std::size_t i = 0; i < items.size(); ++i) {
            indent();
            appendVeskToken(v_, items[i]);
            v_.push_back('\n');
            // Commas go by index here and in the tables, so first_ is needed just for blocks. An
            // empty list gives [] in JSON.
            if (i) j_.push_back(',');
            appendJsonString(j_, items[i]);
        }
        closeBracket();
        j_.push_back(']');
    }

    // Rows hold one cell per column.
    void table(std::string_view key, const std::vector<std::string>& columns, const std::vector<TableRow>& rows,
               std::string_view comment = {}) {
        openBracket(key, comment);
        headerLine({}, columns);
        j_.push_back('[');
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rowLine(rows[r]);
            if (r) j_.push_back(',');
            cellsObject(columns, rows[r].cells, 0);
        }
        closeBracket();
        j_.push_back(']');
    }

    // Rows hold their key, then one cell per column.
    void keyedTable(std::string_view key, const std::vector<std::string>& columns,
                    const std::vector<TableRow>& rows, std::string_view comment = {}) {
        openBracket(key, comment);
        // The leading word key marks the first cell of each row as its key.
        headerLine("key", columns);
        j_.push_back('{');
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rowLine(rows[r]);
            if (r) j_.push_back(',');
            // With columns zone and cpu, the cells r1, eu-west-1a, 4 become
            // "r1":{"zone":"eu-west-1a","cpu":"4"}. Row keys must differ, or the JSON object would
            // repeat a member.
            appendJsonString(j_, rows[r].cells[0]);
            j_.push_back(':');
            cellsObject(columns, rows[r].cells, 1);
        }
        closeBracket();
        j_.push_back('}');
    }

private:
    void indent() { v_.append(static_cast<std::size_t>(depth_), '\t'); }

    // One "# " line per line of the comment.
    void commentLines(std::string_view comment) {
        // Cuts one line off the front per round. Without a line break, end is npos and substr
        // takes the rest. An empty comment writes nothing, and a line break at the very end adds
        // no extra line.
        while (!comment.empty()) {
            const std::size_t end = comment.find('\n');
            indent();
            v_.append("# ");
            v_.append(comment.substr(0, end));
            v_.push_back('\n');
            comment = end == std::string_view::npos ? std::string_view{} : comment.substr(end + 1);
        }
    }

    void jsonKey(std::string_view key) {
        // Puts the comma before a member rather than after it, so the last member needs no special
        // case.
        if (!first_.back()) j_.push_back(',');
        first_.back() = false;
        appendJsonString(j_, key);
        j_.push_back(':');
    }

    void openBracket(std::string_view key, std::string_view comment) {
        commentLines(comment);
        indent();
        appendVeskToken(v_, key);
        v_.append(" [\n");
        ++depth_;
        jsonKey(key);
    }

    void closeBracket() {
        // Leaves first_ alone, because openBracket() pushes nothing onto it.
        --depth_;
        indent();
        v_.append("]\n");
    }

    // The lead and the column names are copied without quoting: the lead key has to stay bare to
    // act as the marker, and column names must be bare words themselves.
    void headerLine(std::string_view lead, const std::vector<std::string>& columns) {
        indent();
        v_.append(lead);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // The first column gets a space only after a lead: "key zone cpu" against "path
            // method".
            if (c || !lead.empty()) v_.push_back(' ');
            v_.append(columns[c]);
        }
        v_.push_back('\n');
    }

    void rowLine(const TableRow& row) {
        commentLines(row.comment);
        indent();
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c) v_.push_back(' ');
            // A cell that reads key is quoted here, which keeps it distinct from the marker in the
            // header.
            appendVeskToken(v_, row.cells[c]);
        }
        v_.push_back('\n');
    }

    // Pairs column c with cell c + skip; skip is 1 when the first cell is the row key and 0
    // otherwise. There must be at least columns.size() + skip cells.
    void cellsObject(const std::vector<std::string>& columns, const std::vector<std::string>& cells,
                     std::size_t skip) {
        j_.push_back('{');
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c) j_.push_back(',');
            appendJsonString(j_, columns[c]);
            j_.push_back(':');
            appendJsonString(j_, cells[c + skip]);
        }
        j_.push_back('}');
    }

    std::string& v_;
    std::string& j_;
    // Open vesk blocks and brackets, which is also the number of tabs before a line.
    int depth_ = 0;
    std::vector<bool> first_;  // per open JSON object: no member written yet
};

// The size of this list sets the range of the draw in word(), so adding or removing an entry
// changes the generated services.
constexpr std::string_view kWords[] = {
    "orders", "billing", "search", "auth", "gateway", "ledger", "catalog", "cart", "audit", "metrics",
    "mailer", "upload", "resize", "report", "export", "import", "session", "profile", "invoice", "refund",
    "alpha", "bravo", "delta", "echo", "kilo", "lima", "oscar", "sierra", "tango", "zulu",
    "north", "south", "east", "west", "primary", "replica", "cache", "queue", "stream", "batch",
    "café", "größe", "naïve", "straße",
};
constexpr std::string_view kMethods[] = {"GET", "POST", "PUT", "DELETE", "PATCH"};
constexpr std::string_view kZones[] = {"eu-west-1a", "eu-west-1b", "us-east-2a", "us-east-2c", "ap-south-1a"};
constexpr std::string_view kEnvNames[] = {"LOG_LEVEL", "DB_URL", "CACHE_TTL", "FEATURE_FLAGS", "TZ", "LANG",
                                          "MAX_CONN", "TRACE_RATE"};

// Produces the content and leaves all syntax to the writer. Random choices share rng_, so an
// added, removed or moved draw also shifts the values that follow it.
class Generator {
public:
    explicit Generator(TwinWriter& out) : out_(out) {}

    // Draws nothing from rng_, so this block is the same in the large and the small document.
    void settings() {
        out_.openBlock("settings", "Fleet-wide defaults; each service may override them.");
        out_.scalar("region", "eu-west-1");
        out_.scalar("environment", "production", "", "changed with care");
        // The quotes, the tab and the line break force a quoted, escaped form in both texts.
        out_.scalar("banner", "Welcome to the \"fleet\"\tconsole\nAuthorised use only.");
        // No space or delimiter here, so vesk gets the path bare while JSON doubles its
        // backslashes.
        out_.scalar("log_path", "C:\\logs\\fleet");
        out_.list("admins", {"ann@example.org", "bo@example.org", "Chris Doe"});
        out_.closeBlock();
    }

    void service(std::size_t index) {
        // The index keeps the top-level keys distinct, so both texts end up with the same number
        // of entries.
        const std::string key = "service-" + std::to_string(index);
        std::string comment;
        if (chance(30)) comment = "owned by team " + word();
        if (chance(10)) comment += "\non call: " + word() + " " + word();
        out_.openBlock(key, comment);

        out_.scalar("name", word() + " " + word() + " " + std::to_string(index));
        out_.scalar("enabled", chance(80) ? "true" : "false");
        out_.scalar("port", std::to_string(number(1024, 65535)), chance(15) ? "behind the load balancer" : "");
        out_.scalar("host", word() + "-" + std::to_string(index) + ".internal", "",
                    chance(5) ? "moved in the spring" : "");
        out_.scalar("description", description());
        if (chance(40)) out_.scalar("version", std::to_string(number(1, 9)) + "." + std::to_string(number(0, 30)));

        std::vector<std::string> tags;
        // The count is drawn once, in the loop's initialiser. Tags may repeat, which a list
        // allows; those of two words are quoted in vesk.
        for (int t = number(2, 6); t > 0; --t) tags.push_back(chance(20) ? word() + " " + word() : word());
        out_.list("tags", tags, chance(10) ? "used by the dashboard" : "");

        out_.openBlock("limits");
        out_.scalar("reads", std::to_string(number(10, 100000)));
        out_.scalar("writes", std::to_string(number(10, 10000)));
        out_.scalar("timeout", std::to_string(number(1, 60)) + "s");
        out_.openBlock("retry", chance(20) ? "back off exponentially" : "");
        out_.scalar("attempts", std::to_string(number(1, 8)));
        out_.scalar("backoff", std::to_string(number(50, 2000)) + " ms");
        out_.closeBlock();
        out_.closeBlock();

        std::vector<TableRow> endpoints;
        for (int e = number(2, 8); e > 0; --e) {
            TableRow row;
            if (chance(10)) row.comment = "deprecated, remove after " + word();
            // The cells follow the order of the columns named in the table() call below.
            row.cells = {"/v" + std::to_string(number(1, 3)) + "/" + word() + "/" + word(),
                         std::string(kMethods[pick(std::size(kMethods))]), std::to_string(number(100, 30000)),
                         chance(30) ? "bearer token" : "none"};
            endpoints.push_back(std::move(row));
        }
        out_.table("endpoints", {"path", "method", "timeout_ms", "auth"}, endpoints,
                   chance(20) ? "routes served by this service" : "");

        std::vector<TableRow> replicas;
        // Numbering the rows r1 to rn keeps the row keys distinct. The cells hold that key first,
        // then the three columns.
        for (int r = 1, n = number(1, 5); r <= n; ++r) {
            TableRow row;
            if (chance(10)) row.comment = "pinned";
            row.cells = {"r" + std::to_string(r), std::string(kZones[pick(std::size(kZones))]),
                         std::to_string(number(1, 16)), std::to_string(number(1, 64)) + " GiB"};
            replicas.push_back(std::move(row));
        }
        out_.keyedTable("replicas", {"zone", "cpu", "memory"}, replicas);

        const int envCount = number(0, 6);
        // A draw of 0 leaves the block out of both texts instead of writing an empty one.
        if (envCount > 0) {
            out_.openBlock("env");
            // Consecutive names from a random start: no key repeats.
            const std::size_t start = pick(std::size(kEnvNames));
            // The index wraps round: start 6 with four entries takes names 6, 7, 0 and 1, that is
            // MAX_CONN, TRACE_RATE, LOG_LEVEL and DB_URL. At most 6 of the 8 names are taken, so
            // the walk never returns to its start; a larger envCount could repeat a key.
            for (int e = 0; e < envCount; ++e) {
                const std::string_view name = kEnvNames[(start + static_cast<std::size_t>(e)) % std::size(kEnvNames)];
                out_.scalar(name, chance(30) ? word() + " " + word() : word(), chance(10) ? "set by the operator" : "");
            }
            out_.closeBlock();
        }

        std::vector<std::string> owners;
        for (int o = number(1, 3); o > 0; --o) owners.push_back(word() + "@example.org");
        out_.list("owners", owners);
        out_.closeBlock();
    }

    // A service of a few entries, one of each kind of value: for a small
    // document that still holds everything a large one does.
    void smallService() {
        out_.openBlock("service", "The one service of this host.");
        out_.scalar("name", "orders api");
        out_.scalar("port", "8080", "", "behind the load balancer");
        out_.list("tags", {"billing", "eu west"});
        out_.table("endpoints", {"path", "method", "auth"},
                   {{"", {"/v1/orders", "GET", "none"}}, {"", {"/v1/refund", "POST", "bearer token"}}});
        // The first string of each row is its comment; the first cell is the row key.
        out_.keyedTable("replicas", {"zone", "cpu"}, {{"pinned", {"r1", "eu-west-1a", "4"}}, {"", {"r2", "eu-west-1b", "2"}}});
        out_.closeBlock();
    }

private:
    // Both ends are included, and lo must not exceed hi. The standard fixes the numbers of mt19937
    // but not how a distribution maps them, so another standard library may give other texts for
    // the same seed.
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // An index below n; n must be at least 1, or the range would be 0 to -1.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(number(0, static_cast<int>(n) - 1)); }
    // Compares a draw from 1 to 100: 30 holds for 1 to 30, 0 for none and 100 for all. One number
    // is drawn whatever the outcome.
    bool chance(int percent) { return number(1, 100) <= percent; }
    std::string word() { return std::string(kWords[pick(std::size(kWords))]); }

    // Free text: words with spaces, now and then an escaped quote, a
    // backslash, a tab or a line break.
    std::string description() {
        std::string d = word();
        // Gives 4 to 13 words. The spaces mean the text is quoted in vesk, so a backslash added
        // below is escaped there too.
        for (int w = number(3, 12); w > 0; --w) {
            d += ' ';
            d += word();
        }
        if (chance(10)) d += " \"beta\"";
        if (chance(5)) d += " see C:\\docs";
        if (chance(5)) d += "\tmore";
        if (chance(5)) d += "\nsecond line";
        return d;
    }

    TwinWriter& out_;
    std::mt19937 rng_{20261217};
};

}  // namespace

ConfigTwin makeConfigTwin(std::size_t min_bytes) {
    ConfigTwin twin;
    // The size is tested between services, so the last one runs past min_bytes; the extra 65,536
    // bytes leave room for that without another allocation. It is a reservation, not a limit.
    twin.vesk.reserve(min_bytes + (1u << 16));
    twin.json.reserve(min_bytes + (1u << 16));
    // The writer refers to the strings inside twin, so twin has to stay in place until finish()
    // has run.
    TwinWriter out(twin.vesk, twin.json);
    Generator gen(out);
    // Goes straight to the vesk text, since a comment has no JSON counterpart, and comes before
    // settings() to stand at the top.
    twin.vesk.append("# Generated fleet configuration.\n");
    // Services follow until the vesk text is long enough; the JSON length is not tested. The
    // counter passes its old value as the index, so three services are numbered 0 to 2 and leave
    // services at 3.
    gen.settings();
    while (twin.vesk.size() < min_bytes) gen.service(twin.services++);
    out.finish();
    return twin;
}

// Neither call on the generator draws a random number, so this text does not depend on the seed.
ConfigTwin makeSmallConfigTwin() {
    ConfigTwin twin;
    TwinWriter out(twin.vesk, twin.json);
    Generator gen(out);
    twin.vesk.append("# Generated host configuration.\n");
    gen.settings();
    gen.smallService();
    // Set by hand, because smallService() does not count itself.
    twin.services = 1;
    out.finish();
    return twin;
}

}  // namespace vesk_bench
