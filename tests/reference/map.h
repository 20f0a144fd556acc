// The ordered map of the reference model: the store's OrderedMap with a
// lookup that fails, as the core model's maps do.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "store/ordered_map.h"

namespace vesk {

template <class V>
class Map : public OrderedMap<V> {
public:
    // Throws std::out_of_range "OrderedMap::at — key not found: " and the key.
    V& at(std::string_view key) { return this->entryAt(checkedFind(key)).second; }
    const V& at(std::string_view key) const { return this->entryAt(checkedFind(key)).second; }

private:
    std::size_t checkedFind(std::string_view key) const {
        const std::size_t p = this->find(key);
        if (p == OrderedMap<V>::npos) {
            throw std::out_of_range("OrderedMap::at \xE2\x80\x94 key not found: " + std::string(key));
        }
        return p;
    }
};

}  // namespace vesk
