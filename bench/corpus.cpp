/*
 * Renders one list of generated services in four formats: vesk, JSON, TOML and libconfig.
 * makeServices() first draws all the values from a seeded engine, then makeCorpus() walks the list
 * once and appends each service to the four strings, so the formats carry the same data in the
 * same order. Numbers are kept as text throughout and written as strings in the three peer
 * formats.
 */
#include "corpus.h"

#include <random>
#include <vector>

namespace vesk_bench {

namespace {

// Appends every part to `out`.
template <class... Parts>
void add(std::string& out, const Parts&... parts) {
    (out.append(parts), ...);
}

// Adds quotes without escaping. That suffices for the strings passed here, which are made of
// letters, digits, spaces and slashes.
std::string quoted(const std::string& s) {
    std::string q = "\"";
    add(q, s, "\"");
    return q;
}

struct Endpoint {
    std::string path, method, timeout;
};
// Numbers are held as decimal text, ready to be appended. An empty comment means that none is
// written.
struct Service {
    std::string key, name, port, comment;
    std::vector<std::string> tags;
    std::string reads, writes;
    std::vector<Endpoint> endpoints;
};

// The length lies between min and max, both included. The engine is taken by reference so that
// successive calls go on through its sequence.
std::string word(std::mt19937& rng, int min, int max) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    // Letter indexes stop at 25, short of the terminating null at index 26.
    std::uniform_int_distribution<int> len(min, max), letter(0, 25);
    std::string w(static_cast<std::size_t>(len(rng)), 'a');
    for (char& c : w) c = letters[letter(rng)];
    return w;
}

// The draws for one service do not depend on count, so a longer list begins with the same services
// as a shorter one. A count of zero or less gives an empty list.
std::vector<Service> makeServices(int count) {
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> number(1, 65535);
    std::vector<Service> services;
    for (int i = 0; i < count; ++i) {
        Service s;
        s.key = "svc" + std::to_string(i);
        s.name = word(rng, 4, 10);
        // The second word is drawn in a statement of its own, which fixes the order of the two
        // draws.
        add(s.name, " ", word(rng, 4, 10));
        s.port = std::to_string(number(rng));
        // Services 0, 3, 6 and so on get a comment, and the extra draw happens just for them.
        if (i % 3 == 0) add(s.comment, "owned by team ", word(rng, 3, 8));
        for (int t = 0; t < 3; ++t) s.tags.push_back(word(rng, 3, 9));
        s.reads = std::to_string(number(rng));
        s.writes = std::to_string(number(rng));
        for (int e = 0; e < 3; ++e) {
            std::string path = "/";
            add(path, word(rng, 3, 12));
            // The methods run GET, POST, GET. The remainder keeps the timeout between 0 and 899:
            // 65535 becomes 735.
            s.endpoints.push_back({path, e % 2 ? "POST" : "GET", std::to_string(number(rng) % 900)});
        }
        services.push_back(std::move(s));
    }
    return services;
}

}  // namespace

Corpus makeCorpus(int count) {
    const std::vector<Service> services = makeServices(count);
    Corpus c;
    // The lone brace is what the size test in the loop relies on: a length above 1 means that a
    // service has been written and a comma is due.
    c.json = "{";
    for (const Service& s : services) {
        // vesk
        if (!s.comment.empty()) add(c.vesk, "# ", s.comment, "\n");
        // The name holds a space and so needs quotes in vesk; the port is digits and goes bare.
        add(c.vesk, s.key, " {\n\tname ", quoted(s.name), "\n\tport ", s.port, "\n\ttags [\n");
        for (const auto& t : s.tags) add(c.vesk, "\t\t", t, "\n");
        add(c.vesk, "\t]\n\tlimits {\n\t\treads ", s.reads, "\n\t\twrites ", s.writes, "\n\t}\n\tendpoints [\n");
        add(c.vesk, "\t\tpath method timeout\n");
        for (const auto& e : s.endpoints) add(c.vesk, "\t\t", e.path, " ", e.method, " ", e.timeout, "\n");
        add(c.vesk, "\t]\n}\n");

        // JSON: tables become arrays of objects
        if (c.json.size() > 1) add(c.json, ",");
        add(c.json, quoted(s.key), ":{\"name\":", quoted(s.name), ",\"port\":", quoted(s.port), ",\"tags\":[");
        for (std::size_t t = 0; t < s.tags.size(); ++t) add(c.json, t ? "," : "", quoted(s.tags[t]));
        add(c.json, "],\"limits\":{\"reads\":", quoted(s.reads), ",\"writes\":", quoted(s.writes), "},\"endpoints\":[");
        for (std::size_t e = 0; e < s.endpoints.size(); ++e) {
            const Endpoint& p = s.endpoints[e];
            add(c.json, e ? "," : "", "{\"path\":", quoted(p.path), ",\"method\":", quoted(p.method), ",\"timeout\":",
                quoted(p.timeout), "}");
        }
        add(c.json, "]}");

        // TOML
        if (!s.comment.empty()) add(c.toml, "# ", s.comment, "\n");
        // In TOML a key belongs to the latest header, so name, port and tags must come before the
        // limits header.
        add(c.toml, "[", s.key, "]\nname = ", quoted(s.name), "\nport = ", quoted(s.port), "\ntags = [");
        for (std::size_t t = 0; t < s.tags.size(); ++t) add(c.toml, t ? ", " : "", quoted(s.tags[t]));
        add(c.toml, "]\n[", s.key, ".limits]\nreads = ", quoted(s.reads), "\nwrites = ", quoted(s.writes), "\n");
        for (const auto& e : s.endpoints) {
            // Double brackets append one element to the array of tables, so the header is repeated
            // for each endpoint with its full path.
            add(c.toml, "[[", s.key, ".endpoints]]\npath = ", quoted(e.path), "\nmethod = ", quoted(e.method),
                "\ntimeout = ", quoted(e.timeout), "\n");
        }

        // libconfig
        if (!s.comment.empty()) add(c.libconfig, "# ", s.comment, "\n");
        add(c.libconfig, s.key, " = {\n  name = ", quoted(s.name), ";\n  port = ", quoted(s.port), ";\n  tags = [");
        for (std::size_t t = 0; t < s.tags.size(); ++t) add(c.libconfig, t ? ", " : "", quoted(s.tags[t]));
        add(c.libconfig, "];\n  limits = { reads = ", quoted(s.reads), "; writes = ", quoted(s.writes),
            "; };\n  endpoints = (");
        // A libconfig array in square brackets holds scalars alone; groups such as these need a
        // list in parentheses.
        for (std::size_t e = 0; e < s.endpoints.size(); ++e) {
            const Endpoint& p = s.endpoints[e];
            add(c.libconfig, e ? ", " : "", "{ path = ", quoted(p.path), "; method = ", quoted(p.method),
                "; timeout = ", quoted(p.timeout), "; }");
        }
        add(c.libconfig, ");\n};\n");
    }
    // With no services this leaves {} as the JSON text.
    add(c.json, "}");
    return c;
}

}  // namespace vesk_bench
