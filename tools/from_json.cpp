#include "from_json.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace vesk_tool {

namespace {

using Json = nlohmann::json;

// Receives the reader's events and builds the document as they come: each
// container is attached as soon as it opens, so only the open ones are kept.
class Builder : public nlohmann::json_sax<Json> {
public:
    Builder(vesk_doc* doc, std::string& why) : doc_(doc), why_(why) {}

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    bool string(string_t& value) override { return scalar(value); }
    bool binary(binary_t&) override { return fail("binary values have no text form"); }

    bool start_object(std::size_t) override {
        if (open_.empty() && !started_) {
            started_ = true;
            open_.push_back(Open{vesk_doc_root(doc_), true, {}});
            return true;
        }
        return container(vesk_new_block(doc_), true);
    }
    bool start_array(std::size_t) override { return container(vesk_new_array(doc_), false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override {
        open_.back().key = key;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // The reader's messages start with an identifier such as
        // "[json.exception.parse_error.101] ", which tells a user nothing.
        std::string message = e.what();
        const std::size_t end = message.find("] ");
        return fail(message.substr(end == std::string::npos ? 0 : end + 2));
    }

private:
    struct Open {
        vesk_node node;
        bool isObject;
        std::string key;
    };

    bool fail(std::string why) {
        if (why_.empty()) why_ = std::move(why);
        return false;
    }

    bool attach(vesk_node child) {
        if (!child) return fail("out of memory");
        if (open_.empty()) return fail("the top level must be an object, since a document is a block of entries");
        const Open& parent = open_.back();
        const vesk_status status = parent.isObject
                                       ? vesk_map_set(doc_, parent.node, parent.key.data(), parent.key.size(), child)
                                       : vesk_array_push(doc_, parent.node, child);
        return status == VESK_OK || fail("out of memory");
    }

    bool scalar(std::string_view text) { return attach(vesk_new_string(doc_, text.data(), text.size())); }

    bool container(vesk_node node, bool isObject) {
        if (!attach(node)) return false;
        open_.push_back(Open{node, isObject, {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    vesk_doc* doc_;
    std::string& why_;
    std::vector<Open> open_;
    bool started_ = false;
};

}  // namespace

Doc documentFromJson(std::string_view json, std::string& why) {
    Doc doc(vesk_doc_new());
    if (!doc) {
        why = "out of memory";
        return nullptr;
    }
    Builder builder(doc.get(), why);
    if (!Json::sax_parse(json, &builder)) {
        if (why.empty()) why = "not a JSON text";
        return nullptr;
    }
    return doc;
}

}  // namespace vesk_tool
