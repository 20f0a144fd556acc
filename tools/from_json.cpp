#include "from_json.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vesk_tool {

namespace {

using Json = nlohmann::json;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the JSON number that starts at `i`, or npos when the bytes there
// are no number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, not followed
// by another byte that could continue one.
std::size_t numberEnd(std::string_view json, std::size_t i) {
    const std::size_t n = json.size();
    const auto digits = [&](std::size_t k) {
        while (k < n && isDigit(json[k])) ++k;
        return k;
    };
    if (i < n && json[i] == '-') ++i;
    if (i == n || !isDigit(json[i])) return std::string_view::npos;
    i = json[i] == '0' ? i + 1 : digits(i);
    if (i < n && json[i] == '.') {
        if (i + 1 == n || !isDigit(json[i + 1])) return std::string_view::npos;
        i = digits(i + 1);
    }
    if (i < n && (json[i] == 'e' || json[i] == 'E')) {
        ++i;
        if (i < n && (json[i] == '+' || json[i] == '-')) ++i;
        if (i == n || !isDigit(json[i])) return std::string_view::npos;
        i = digits(i);
    }
    if (i < n && (isDigit(json[i]) || json[i] == '.' || json[i] == 'e' || json[i] == 'E' || json[i] == '+' ||
                  json[i] == '-')) {
        return std::string_view::npos;
    }
    return i;
}

// The JSON text with each number replaced by a 0 and blanks of the same
// length, and the numbers' own texts in order. The reader would turn a
// number into a double or an integer (-0 into 0, 1E400 into an overflow
// error); the document keeps its text byte for byte instead, and the
// reader's positions in error messages stay right. A malformed number is
// left for the reader to report.
std::string withoutNumbers(std::string_view json, std::vector<std::string>& numbers) {
    std::string out(json);
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\') ++i;
            }
            ++i;
        } else if (c == '-' || isDigit(c)) {
            const std::size_t end = numberEnd(json, i);
            if (end == std::string_view::npos) return out;
            numbers.emplace_back(json.substr(i, end - i));
            out.replace(i, end - i, "0" + std::string(end - i - 1, ' '));
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// Receives the reader's events and builds the document as they come: each
// container is attached as soon as it opens, so only the open ones are kept.
class Builder : public nlohmann::json_sax<Json> {
public:
    // `numbers` are the texts of the numbers the events come for, in order.
    Builder(vesk_doc* doc, const std::vector<std::string>& numbers, std::string& why)
        : doc_(doc), numbers_(numbers), why_(why) {}

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& text) override { return number(text); }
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

    // The next number's own text. Past a malformed number, which stopped the
    // replacing, the reader's text of what it read, just before it fails.
    bool number(const std::string& read) {
        return scalar(nextNumber_ < numbers_.size() ? numbers_[nextNumber_++] : read);
    }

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
    const std::vector<std::string>& numbers_;
    std::size_t nextNumber_ = 0;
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
    std::vector<std::string> numbers;
    const std::string zeroed = withoutNumbers(json, numbers);
    Builder builder(doc.get(), numbers, why);
    if (!Json::sax_parse(zeroed, &builder)) {
        if (why.empty()) why = "not a JSON text";
        return nullptr;
    }
    return doc;
}

}  // namespace vesk_tool
