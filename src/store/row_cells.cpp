#include "store/row_cells.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace vesk {

std::unique_ptr<RowNames> RowCells::unsharedNames(std::size_t room) const {
    if (names_ && !names_->shared()) return nullptr;
    auto own = std::make_unique<RowNames>(false);
    // Room for four names at least: a row made by editing gets its cells
    // one by one, and its names then grow once in its first four.
    own->reserve(room < 4 ? 4 : room);
    // Shared names are texts the store keeps: the copy borrows their bytes.
    for (std::size_t i = 0; i < size(); ++i) own->insertNew(Text::borrowing(names_->at(i)));
    return own;
}

RowCells::~RowCells() {
    std::destroy_n(values_, size());
    if (names_ && !names_->shared()) {
        if (names_->valuesRoom() != 0) ::operator delete(values_);
        delete names_;
    }
}

void RowCells::insertNew(Text name, Text value) {
    // Every step that may fail comes before the row changes: the copy of
    // shared names, room for the values, then the name (which changes
    // nothing when it fails).
    const std::size_t count = size();
    constexpr std::size_t kMaxCells = (std::size_t(1) << 31) - 1;
    if (count == kMaxCells) throw std::length_error("too many cells");
    std::unique_ptr<RowNames> own = unsharedNames(count + 1);
    RowNames& names = own ? *own : *names_;
    // Values in the store's room (room 0) move to a block of the row's own
    // at the first new cell; an own block doubles when full.
    const std::size_t room = own ? 0 : names_->valuesRoom();
    struct Free {
        void operator()(Text* p) const noexcept { ::operator delete(p); }
    };
    std::unique_ptr<Text, Free> fresh;
    std::size_t freshRoom = 0;
    if (count >= room) {
        freshRoom = count < 2 ? 4 : std::min(count * 2, kMaxCells);
        fresh.reset(static_cast<Text*>(::operator new(freshRoom * sizeof(Text))));
    }
    names.insertNew(std::move(name));
    if (fresh) {
        Text* const to = fresh.release();
        for (std::size_t i = 0; i < count; ++i) {
            ::new (static_cast<void*>(to + i)) Text(std::move(values_[i]));
            values_[i].~Text();
        }
        if (room != 0) ::operator delete(values_);
        values_ = to;
        names.setValuesRoom(freshRoom);
    }
    ::new (static_cast<void*>(values_ + count)) Text(std::move(value));
    if (own) names_ = own.release();
}

void RowCells::erase(std::size_t pos) {
    const std::size_t count = size();
    std::unique_ptr<RowNames> own = unsharedNames(count);
    // An own copy of shared names leaves the values where they are.
    if (own) names_ = own.release();
    names_->erase(pos);
    std::move(values_ + pos + 1, values_ + count, values_ + pos);
    values_[count - 1].~Text();
}

}  // namespace vesk
