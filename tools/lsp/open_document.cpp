#include "lsp/open_document.h"

#include "text/store_reader.h"

namespace vesk_tool::lsp {

OpenDocument::OpenDocument(std::string uri, std::string text, std::int64_t version, Encoding encoding)
    : uri_(std::move(uri)), text_(std::move(text)), version_(version), encoding_(encoding), lines_(text_, encoding) {
    read();
}

void OpenDocument::replace(std::string text, std::int64_t version) {
    text_ = std::move(text);
    version_ = version;
    lines_ = LineIndex(text_, encoding_);
    read();
}

// The map first: its read throws the parse error with the plain message
// the diagnostics show; only a text that reads is parsed into a document.
void OpenDocument::read() {
    doc_.reset();
    error_.reset();
    outline_.clear();
    map_ = vesk::SourceMap();
    try {
        map_ = vesk::readSourceMap(text_);
    } catch (const vesk::ParseError& e) {
        error_ = e;
        return;
    }
    doc_.reset(vesk_doc_parse(text_.data(), text_.size(), nullptr, nullptr));
    if (!doc_) throw std::bad_alloc();
    outline_ = outlineOf(doc_.get(), map_);
}

}  // namespace vesk_tool::lsp
