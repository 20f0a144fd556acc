// Gives rows made one after another in bulk (the rows of one table, in a
// rebuild or an import) one set of shared names for as long as their names
// run the same, so that such rows cost their values alone.
#pragma once

#include <cstddef>

#include "store/node_store.h"

namespace vesk {

class SharedRowNames {
public:
    explicit SharedRowNames(NodeStore& store) noexcept : store_(store) {}

    // Gives `cells`, a row without cells, `values`, its `count` values made
    // in room from NodeStore::rowValuesRoom, and shared names nameAt(0) to
    // nameAt(count - 1): the last ones given when
    // they are the same, else new ones whose texts keep(i) makes (texts the
    // store keeps). `source`, unless null, stands for the names asked for:
    // the same source always has the same names, which spares comparing
    // them. Throws std::bad_alloc with the row unchanged.
    template <class NameAt, class Keep>
    void give(RowCells& cells, Text* values, const void* source, std::size_t count, NameAt nameAt, Keep keep) {
        if (!last_ || !source || source != source_) {
            if (!last_ || !last_->equals(count, nameAt)) {
                RowNames& names = store_.newSharedNames(count);
                for (std::size_t i = 0; i < count; ++i) names.insertNew(keep(i));
                last_ = &names;
            }
            source_ = source;
        }
        cells.share(*last_, values);
    }

private:
    NodeStore& store_;
    RowNames* last_ = nullptr;
    const void* source_ = nullptr;
};

}  // namespace vesk
