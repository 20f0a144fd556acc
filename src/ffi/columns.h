// The column names of tables and keyed tables, shared by both families.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffi/accessor_checks.h"
#include "ffi/boundary.h"

namespace vesk {

// Readers take the slot found for the family's kind, or null.
inline std::uint64_t columnCount(const NodeSlot* s) noexcept {
    return s ? columnsOf(*s)->size() : 0;
}

inline vesk_str columnAt(const NodeSlot* s, std::uint64_t pos) noexcept {
    if (!s) return emptyView();
    const Columns& columns = *columnsOf(*s);
    return pos < columns.size() ? viewOf(columns[pos]) : emptyView();
}

// Appends a copy of the name, equal names included; the rows are not
// touched. VESK_INVALID, with nothing changed, when the copy cannot be made.
inline vesk_status appendColumn(const NodeArg& arg, const char* name, std::uint64_t len) noexcept {
    if (!arg.slot) return arg.status;
    Columns& columns = *columnsOf(*arg.slot);
    return guarded(VESK_INVALID, [&] {
        Text copy = Text::copy(textArg(name, len));
        columns.push_back(std::move(copy));
        return VESK_OK;
    });
}

}  // namespace vesk
