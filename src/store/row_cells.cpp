#include "store/row_cells.h"

namespace vesk {

std::unique_ptr<RowNames> RowCells::unsharedNames(std::size_t room) const {
    if (names_ && !names_->shared()) return nullptr;
    auto own = std::make_unique<RowNames>(false);
    own->reserve(room);
    // Shared names are texts the store keeps: the copy borrows their bytes.
    for (std::size_t i = 0; i < size(); ++i) own->insertNew(Text::borrowing(names_->at(i)));
    return own;
}

void RowCells::insertNew(Text name, Text value) {
    // Every step that may fail comes before the row changes: the copy of
    // shared names, room for the value, then the name (which changes
    // nothing when it fails).
    std::unique_ptr<RowNames> own = unsharedNames(size() + 1);
    if (values_.size() == values_.capacity()) values_.reserve(values_.empty() ? 4 : values_.size() * 2);
    (own ? *own : *names_).insertNew(std::move(name));
    if (own) names_ = own.release();
    values_.push_back(std::move(value));
}

void RowCells::erase(std::size_t pos) {
    std::unique_ptr<RowNames> own = unsharedNames(size());
    if (own) names_ = own.release();
    names_->erase(pos);
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace vesk
