// The order whole-document ordering gives a block's entries, for any record
// of an entry that carries its `key`, its `weight` and whether it
// `readsAsString`: the rebuild and the in-place renumbering must agree on it
// byte for byte.
#pragma once

#include <algorithm>
#include <iterator>

namespace vesk {

// Weighted: heavier keys first, then by key bytes; otherwise values that
// read as strings before the others, then by key bytes.
template <class Iterator>
void sortInDocumentOrder(Iterator first, Iterator last, bool weighted) {
    using Entry = typename std::iterator_traits<Iterator>::value_type;
    if (weighted) {
        std::sort(first, last, [](const Entry& x, const Entry& y) {
            if (x.weight != y.weight) return x.weight > y.weight;
            return x.key < y.key;
        });
    } else {
        std::sort(first, last, [](const Entry& x, const Entry& y) {
            if (x.readsAsString != y.readsAsString) return x.readsAsString;
            return x.key < y.key;
        });
    }
}

}  // namespace vesk
