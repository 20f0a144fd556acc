#include "lsp/open_document.h"

namespace vesk_tool::lsp {

OpenDocument::OpenDocument(std::string uri, std::string text, std::int64_t version, Encoding encoding)
    : uri_(std::move(uri)), text_(std::move(text)), version_(version), encoding_(encoding), lines_(text_, encoding) {}

void OpenDocument::replace(std::string text, std::int64_t version) {
    text_ = std::move(text);
    version_ = version;
    lines_ = LineIndex(text_, encoding_);
    parseTried_ = false;
    doc_.reset();
    parseFailure_.clear();
    outline_.reset();
}

const vesk_doc* OpenDocument::parsed() {
    if (parseTried_) return doc_.get();
    parseTried_ = true;
    vesk_error err{};
    doc_.reset(vesk_doc_parse(text_.data(), text_.size(), nullptr, &err));
    if (!doc_) parseFailure_ = messageOf(err);
    vesk_error_clear(&err);
    return doc_.get();
}

const std::string& OpenDocument::parseFailure() {
    parsed();
    return parseFailure_;
}

const std::vector<OutlineNode>& OpenDocument::outline() {
    if (!outline_) outline_ = parsed() ? outlineOf(text_) : std::vector<OutlineNode>{};
    return *outline_;
}

}  // namespace vesk_tool::lsp
