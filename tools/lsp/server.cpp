/*
 * Reads JSON-RPC messages from standard input one at a time and answers on standard output.
 * Server::run parses a message, handle checks its shape and passes it to request or notification
 * by whether it has an id, and these work on the OpenDocument objects in documents_. Opening,
 * changing and closing keep that map current and publish diagnostics; requests look documents up
 * in it. initialize has to come first, since it settles the position encoding that documents are
 * built with. Request handlers report failure by throwing, and request turns the exception into an
 * error reply.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "lsp/diagnostics.h"
#include "lsp/message_io.h"
#include "lsp/open_document.h"
#include "lsp/range_format.h"
#include "lsp/refusal.h"
#include "lsp/rename.h"
#include "lsp/rewrites.h"
#include "lsp/selection.h"
#include "lsp/semantic_tokens.h"
#include "lsp/views.h"

namespace vesk_tool::lsp {

namespace {

using nlohmann::json;

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
// Covers messages of the wrong shape and also requests that arrive after shutdown.
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
// Sent for BadParams and for json::exception, so a value of the wrong JSON type needs no check of
// its own in a handler.
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
// Sent for a Refusal: the request was well formed but could not be carried out on this document.
constexpr int kRequestFailed = -32803;

// A request's parameters lack what its method needs.
struct BadParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result refers into `object`, which must outlive it. A member that is present but null is
// returned as null and not reported as missing.
const json& member(const json& object, const char* name) {
    if (!object.is_object() || !object.contains(name)) throw BadParams(std::string("missing '") + name + "'");
    return object.at(name);
}

std::string stringMember(const json& object, const char* name) {
    const json& value = member(object, name);
    if (!value.is_string()) throw BadParams(std::string("'") + name + "' is not a string");
    return value.get<std::string>();
}

// The parser stores a non-negative integer as unsigned, so -1 and 1.5 fail the first test, and
// 4294967296 fails the second instead of wrapping to 0.
std::uint32_t numberMember(const json& object, const char* name) {
    const json& value = member(object, name);
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > UINT32_MAX) {
        throw BadParams(std::string("'") + name + "' is not a position number");
    }
    return value.get<std::uint32_t>();
}

Position positionMember(const json& object, const char* name) {
    const json& position = member(object, name);
    return {numberMember(position, "line"), numberMember(position, "character")};
}

// Holds the state of one client's session. Messages are handled one after another, each to its end
// before the next is read, so the members need no locking. The flags go one way: initialized_,
// shutDown_ and exited_ are set and not cleared again.
class Server {
public:
    int run() {
        std::string body;
        while (!exited_) {
            const ReadStatus status = readMessage(stdin, body);
            // Input that ends without an `exit` is judged the same way as an `exit`: 0 if shutdown
            // was requested before, else 1.
            if (status == ReadStatus::End) return shutDown_ ? 0 : 1;
            if (status == ReadStatus::Malformed) {
                // The id could not be read, so the reply carries null, and the loop goes on to the
                // next message.
                respondError(nullptr, kParseError, "malformed message header or body");
                continue;
            }
            // With `false` as the last argument a syntax error gives a discarded value instead of
            // an exception, which nothing in this loop would catch.
            json message = json::parse(body, nullptr, false);
            if (message.is_discarded()) {
                respondError(nullptr, kParseError, "the message is not JSON");
                continue;
            }
            handle(message);
        }
        return shutDown_ ? 0 : 1;
    }

private:
    void send(const json& message) { writeMessage(stdout, messageText(message)); }

    void respond(const json& id, json result) { send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

    // A result already written as JSON text.
    void respondText(const json& id, std::string result) {
        // The text is spliced in unchecked, so `result` has to be one complete JSON value. The id
        // goes through messageText to keep its JSON form: the string id a is written with its
        // quotes, the number 7 without.
        result.insert(0, "{\"jsonrpc\":\"2.0\",\"id\":" + messageText(id) + ",\"result\":");
        result += '}';
        writeMessage(stdout, result);
    }

    void respondError(const json& id, int code, const std::string& text) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
    }

    void notify(const char* method, json params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

    void handle(const json& message) {
        // The object test has to come first, as value() throws on anything but an object and no
        // handler is in place here yet.
        if (!message.is_object() || message.value("jsonrpc", json()) != "2.0") {
            respondError(nullptr, kInvalidRequest, "not a JSON-RPC 2.0 message");
            return;
        }
        const bool hasId = message.contains("id");
        if (!message.contains("method")) {
            // A response: the server sends no requests, so none is awaited.
            if (hasId && (message.contains("result") || message.contains("error"))) return;
            respondError(nullptr, kInvalidRequest, "neither a request, a notification nor a response");
            return;
        }
        // One branch is an element and the other a temporary, so this makes a copy, which the
        // reference keeps alive to the end of the function.
        const json& id = hasId ? message["id"] : json();
        const json& method = message["method"];
        // Some clients send null for "no params".
        static const json none = json::object();
        // Both branches are lasting objects, so no copy of the parameters is made; `none` is
        // static for that reason.
        const json& params = message.contains("params") && !message["params"].is_null() ? message["params"] : none;
        if ((hasId && !id.is_string() && !id.is_number_integer()) || !method.is_string() ||
            (!params.is_object() && !params.is_array())) {
            // An id of an unusable type is not echoed: a request with id 1.5 or null is answered
            // with a null id. A message without an id but with a bad method or params gets this
            // reply too.
            respondError(hasId && (id.is_string() || id.is_number_integer()) ? id : json(), kInvalidRequest,
                         "a request needs a string method, an integer or string id, and structured params");
            return;
        }
        const std::string name = method.get<std::string>();
        // The id alone decides the path, so an `exit` sent with an id goes to request and does not
        // end the loop.
        if (hasId) request(id, name, params);
        else notification(name, params);
    }

    void request(const json& id, const std::string& method, const json& params) {
        // Tested before initialized_, so after shutdown even a second initialize gets this answer.
        if (shutDown_) {
            respondError(id, kInvalidRequest, "the server is shut down");
            return;
        }
        if (!initialized_ && method != "initialize") {
            respondError(id, kServerNotInitialized, "the server is not initialized");
            return;
        }
        // The handler runs as an argument of respond or respondText, before anything is written.
        // When it throws, the client therefore gets the error reply alone and not a result as
        // well.
        try {
            if (method == "initialize") respond(id, initialize(params));
            else if (method == "shutdown") {
                // This leaves the loop running. It sets what run will return and makes later
                // requests fail, while `exit` or the end of input does the stopping.
                shutDown_ = true;
                respond(id, nullptr);
            } else if (method == "textDocument/formatting") respond(id, format(params));
            else if (method == "textDocument/rangeFormatting") respond(id, formatRange(params));
            else if (method == "textDocument/documentSymbol") respondText(id, documentSymbols(document(params)));
            else if (method == "textDocument/foldingRange") respond(id, foldingRanges(document(params), foldingLimit_));
            else if (method == "textDocument/hover") {
                OpenDocument& doc = document(params);
                respond(id, hoverAt(doc, doc.lines().offsetOf(positionMember(params, "position"))));
            } else if (method == "textDocument/selectionRange") respondText(id, selectionRanges(params));
            else if (method == "textDocument/semanticTokens/full") {
                // The widest byte range there is, so the overlap test in semanticTokens drops
                // nothing but empty tokens.
                respond(id, semanticTokens(document(params), 0, UINT64_MAX));
            } else if (method == "textDocument/semanticTokens/range") {
                OpenDocument& doc = document(params);
                const json& range = member(params, "range");
                // Offsets come from the document's own line index, which counts characters in the
                // encoding agreed on at initialize.
                respond(id, semanticTokens(doc, doc.lines().offsetOf(positionMember(range, "start")),
                                           doc.lines().offsetOf(positionMember(range, "end"))));
            } else if (method == "textDocument/prepareRename") {
                const OpenDocument& doc = document(params);
                respond(id, prepareRename(doc, doc.lines().offsetOf(positionMember(params, "position"))));
            } else if (method == "textDocument/rename") {
                const OpenDocument& doc = document(params);
                respond(id, renameEdit(doc, doc.lines().offsetOf(positionMember(params, "position")),
                                       stringMember(params, "newName")));
            } else if (method == "textDocument/codeAction") respond(id, codeActions(params));
            else if (method == "codeAction/resolve") respond(id, resolveAction(params));
            else respondError(id, kMethodNotFound, "unknown method '" + method + "'");
        } catch (const Refusal& e) {
            respondError(id, kRequestFailed, e.what());
        } catch (const BadParams& e) {
            respondError(id, kInvalidParams, e.what());
        } catch (const json::exception& e) {
            respondError(id, kInvalidParams, e.what());
        } catch (const std::exception& e) {
            // BadParams and json::exception also derive from std::exception, so this general
            // handler must stay the last one, or their errors would be reported as internal.
            respondError(id, kInternalError, e.what());
        }
    }

    void notification(const std::string& method, const json& params) {
        // Handled ahead of the state test below, so that a client can end the server before
        // initialize and after shutdown.
        if (method == "exit") {
            exited_ = true;
            return;
        }
        // Before initialize and after shutdown notifications are dropped.
        if (!initialized_ || shutDown_) return;
        try {
            if (method == "textDocument/didOpen") open(member(params, "textDocument"));
            else if (method == "textDocument/didChange") change(params);
            else if (method == "textDocument/didClose") close(stringMember(member(params, "textDocument"), "uri"));
            // Other notifications ($/cancelRequest, didSave, ...) need nothing.
        } catch (const std::exception&) {
            // A notification has no answer; a bad one changes nothing.
        }
    }

    json initialize(const json& params) {
        if (initialized_) throw BadParams("initialize was already sent");
        // value() gives the default for an absent key but throws when it is called on something
        // that is not an object. Such an initialize is answered with kInvalidParams, and as
        // initialized_ is not yet set, the client may send it again.
        const json capabilities = params.value("capabilities", json::object());
        const json offered = capabilities.value("general", json::object()).value("positionEncodings", json::array());
        // UTF-8 is taken when the client offers it, wherever it stands in the list; otherwise
        // UTF-16, the encoding the protocol requires clients to support.
        encoding_ = offered.is_array() && std::find(offered.begin(), offered.end(), "utf-8") != offered.end()
                        ? Encoding::Utf8
                        : Encoding::Utf16;
        const json limit = capabilities.value("textDocument", json::object())
                               .value("foldingRange", json::object())
                               .value("rangeLimit", json());
        // Without a usable limit foldingLimit_ keeps UINT64_MAX.
        if (limit.is_number_unsigned()) foldingLimit_ = limit.get<std::uint64_t>();
        const json resolvable = capabilities.value("textDocument", json::object())
                                    .value("codeAction", json::object())
                                    .value("resolveSupport", json::object())
                                    .value("properties", json::array());
        // Leaving out the edit needs a client that says it can resolve that very property; others
        // get their edits with the offer.
        lazyActions_ = resolvable.is_array() && std::find(resolvable.begin(), resolvable.end(), "edit") != resolvable.end();
        initialized_ = true;
        // What is declared here has to agree with the branches in request and notification. The 1
        // under "change" asks for whole texts on each change.
        return {{"capabilities",
                 {{"positionEncoding", encoding_ == Encoding::Utf8 ? "utf-8" : "utf-16"},
                  {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                  {"documentFormattingProvider", true},
                  {"documentRangeFormattingProvider", true},
                  {"documentSymbolProvider", true},
                  {"foldingRangeProvider", true},
                  {"hoverProvider", true},
                  {"selectionRangeProvider", true},
                  {"renameProvider", {{"prepareProvider", true}}},
                  {"semanticTokensProvider", {{"legend", semanticTokensLegend()}, {"full", true}, {"range", true}}},
                  {"codeActionProvider", {{"codeActionKinds", {kSortBlock, kSortDocument}}, {"resolveProvider", true}}}}},
                {"serverInfo", {{"name", "vesk"}, {"version", VESK_VERSION}}}};
    }

    // The document stays owned by documents_. The reference holds until that uri is closed or
    // opened again, so it is used within one message and not stored.
    OpenDocument& document(const json& params) {
        const std::string uri = stringMember(member(params, "textDocument"), "uri");
        const auto found = documents_.find(uri);
        if (found == documents_.end()) throw BadParams("the document is not open: " + uri);
        return *found->second;
    }

    void open(const json& item) {
        const std::string uri = stringMember(item, "uri");
        const std::int64_t version = item.value("version", 0);
        auto doc = std::make_unique<OpenDocument>(uri, stringMember(item, "text"), version, encoding_);
        // Built and published before it is stored, so that an exception on the way leaves the map
        // as it was. Opening a uri a second time replaces the earlier document.
        publish(*doc);
        documents_[uri] = std::move(doc);
    }

    // Whole texts, as the server asks for; a change with a range is applied
    // all the same.
    void change(const json& params) {
        OpenDocument& doc = document(params);
        // Edits are made on a copy. If a later change in the list is malformed, the exception
        // leaves the document with its old text and version.
        std::string text = doc.text();
        for (const json& change : member(params, "contentChanges")) {
            if (!change.contains("range")) {
                text = stringMember(change, "text");
                continue;
            }
            // Built anew for each change, because a range refers to the text as the changes before
            // it left it. In "abc", replacing 0:1 to 0:2 by "XY" gives "aXYc", and the next range
            // counts in that.
            const LineIndex lines(text, encoding_);
            const json& range = member(change, "range");
            const std::uint64_t from = lines.offsetOf(positionMember(range, "start"));
            // An end before the start is raised to the start, which makes the change an insertion
            // and keeps the unsigned length below from wrapping.
            const std::uint64_t to = std::max(from, lines.offsetOf(positionMember(range, "end")));
            text.replace(from, to - from, stringMember(change, "text"));
        }
        // A missing version keeps the one the document has.
        doc.replace(std::move(text), member(params, "textDocument").value("version", doc.version()));
        publish(doc);
    }

    void close(const std::string& uri) {
        // The empty list clears what the client still shows for the document. Closing a uri that
        // is not open erases nothing and sends nothing.
        if (documents_.erase(uri)) notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    }

    void publish(const OpenDocument& doc) {
        // The version tells the client which text the diagnostics were made for.
        notify("textDocument/publishDiagnostics",
               {{"uri", doc.uri()}, {"version", doc.version()}, {"diagnostics", diagnosticsOf(doc)}});
    }

    // The indentation unit the client's FormattingOptions ask for.
    static std::string indentUnit(const json& params) {
        const json& options = member(params, "options");
        const bool spaces = member(options, "insertSpaces").get<bool>();
        // The width is capped, so a tabSize of 40 gives 16 spaces, and 0 gives an empty unit. It
        // is read before the choice below, so tabSize is required even when tabs are asked for.
        const std::uint32_t width = std::min<std::uint32_t>(numberMember(options, "tabSize"), 16);
        return spaces ? std::string(width, ' ') : "\t";
    }

    json formatRange(const json& params) {
        const OpenDocument& doc = document(params);
        const json& range = member(params, "range");
        // Filled by rangeFormatEdits with the paths it left unformatted. The edits are still
        // returned; the user is told of the rest in a message, which goes out before the response.
        std::vector<std::string> kept;
        json edits = rangeFormatEdits(doc, doc.lines().offsetOf(positionMember(range, "start")),
                                      doc.lines().offsetOf(positionMember(range, "end")), indentUnit(params), kept);
        if (!kept.empty()) {
            std::string paths;
            for (const std::string& path : kept) paths += (paths.empty() ? "" : ", ") + path;
            notify("window/showMessage",
                   {{"type", 3}, {"message", "vesk: left as written, as formatting would lose a comment in: " + paths}});
        }
        return edits;
    }

    json format(const json& params) {
        OpenDocument& doc = document(params);
        std::string why;
        std::optional<json> edits = formatEdits(doc, indentUnit(params), why);
        // Without edits the result is null and the reason is shown as a warning, so the client
        // sees a successful request that changes nothing.
        if (edits) return std::move(*edits);
        // The first line of the rendered error: its position and message.
        notify("window/showMessage",
               {{"type", 2}, {"message", "vesk: not formatted: " + why.substr(0, why.find('\n'))}});
        return nullptr;
    }

    // SelectionRange[] as JSON text, one for each position asked for.
    std::string selectionRanges(const json& params) {
        const OpenDocument& doc = document(params);
        const json& positions = member(params, "positions");
        // Iterating over a JSON object would visit its values, so another type is refused here
        // rather than read as positions.
        if (!positions.is_array()) throw BadParams("'positions' is not an array");
        std::string out = "[";
        for (const json& position : positions) {
            // More than the opening bracket means a range was already written. With no positions
            // the result is "[]".
            if (out.size() > 1) out += ',';
            out += selectionRange(doc, doc.lines().offsetOf({numberMember(position, "line"), numberMember(position, "character")}));
        }
        out += ']';
        return out;
    }

    json codeActions(const json& params) {
        OpenDocument& doc = document(params);
        // Only the start of the range chooses the place; its end is not read.
        const std::uint64_t offset = doc.lines().offsetOf(positionMember(member(params, "range"), "start"));
        std::vector<std::string> wanted;
        const json context = params.value("context", json::object());
        // `wanted` stays empty when the client sets no filter. An entry that is not a string
        // throws and is answered as invalid parameters.
        if (context.is_object() && context.contains("only")) wanted = context["only"].get<std::vector<std::string>>();
        return sortActions(doc, offset, wanted, !lazyActions_);
    }

    // The edit of an action offered without one. An action for an older
    // version of the document comes back as it was, without an edit.
    json resolveAction(const json& params) {
        json action = params;
        const json& data = member(params, "data");
        const auto found = documents_.find(stringMember(data, "uri"));
        // The offset in `data` was taken from one version of the text and means nothing in
        // another: an action offered at version 4 gets no edit once the document is at 5. A closed
        // document is treated alike.
        if (found == documents_.end() || member(data, "version") != found->second->version()) return action;
        const std::uint64_t offset = member(data, "offset").get<std::uint64_t>();
        json edit = sortEdit(*found->second, offset, stringMember(params, "kind"));
        // A null edit becomes one with no changes, so the client still receives the property it
        // asked to have resolved.
        action["edit"] = edit.is_null() ? json{{"changes", json::object()}} : std::move(edit);
        return action;
    }

    bool lazyActions_ = false;  // the client asks for code actions' edits when chosen
    bool initialized_ = false;
    bool shutDown_ = false;
    bool exited_ = false;
    Encoding encoding_ = Encoding::Utf16;
    std::uint64_t foldingLimit_ = UINT64_MAX;
    // Keyed by the uri exactly as the client wrote it, so two spellings of one address are two
    // documents.
    std::map<std::string, std::unique_ptr<OpenDocument>> documents_;
};

}  // namespace

// The Server and its documents live for this one call. The result is what run returns, or 1 when
// an exception gets out of it.
int serve() {
    try {
        Server server;
        return server.run();
    } catch (const std::exception&) {
        // Only the memory running out between messages lands here.
        return 1;
    }
}

}  // namespace vesk_tool::lsp
