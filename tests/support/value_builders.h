// Short ways to build core values in test code.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "reference/value.h"

namespace vesk::test {

inline VeskValue str(std::string text, std::string comment = {}) {
    VeskValue v{std::move(text)};
    v.comment = std::move(comment);
    return v;
}

inline VeskValue commented(VeskValue v, std::string comment) {
    v.comment = std::move(comment);
    return v;
}

// Stores the value under the key (a new key goes last).
inline Block& put(Block& block, std::string_view key, VeskValue value) {
    block[key] = std::make_unique<VeskValue>(std::move(value));
    return block;
}

inline Row row(std::initializer_list<std::pair<std::string, std::string>> cells, std::string comment = {}) {
    Row r;
    for (const auto& [field, text] : cells) r.values[field] = text;
    r.comment = std::move(comment);
    return r;
}

}  // namespace vesk::test
