// The weights a caller attaches to keys for weighted ordering.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/ordered_map.h"

namespace vesk {

class WeightTable {
public:
    // `count` pairs: a null `keys` makes every key empty, a null element the
    // empty key, a null `weights` every weight 0.0; a key ends at its first
    // NUL. A repeated key takes its last weight. A NaN weight counts as 0.0,
    // so that every comparison of weights is a strict weak order.
    // Throws std::bad_alloc.
    WeightTable(const char* const* keys, const float* weights, std::uint64_t count);

    // The key's weight; 0.0 for a key not listed.
    float weightOf(std::string_view key) const noexcept {
        const std::size_t p = table_.find(key);
        return p == table_.npos ? 0.0f : table_.entryAt(p).second;
    }

private:
    OrderedMap<float> table_;
};

}  // namespace vesk
