/*
 * Builds the lookup table from the caller's parallel arrays, replacing NaN weights before they are
 * stored so that a lookup needs no check.
 */
#include "order/weights.h"

#include <cmath>
#include <cstring>

namespace vesk {

WeightTable::WeightTable(const char* const* keys, const float* weights, std::uint64_t count) {
    table_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const char* key = keys ? keys[i] : nullptr;
        const float w = weights ? weights[i] : 0.0f;
        table_[key ? std::string_view(key, std::strlen(key)) : std::string_view()] = std::isnan(w) ? 0.0f : w;
    }
}

}  // namespace vesk
