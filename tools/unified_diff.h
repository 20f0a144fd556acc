// A unified diff of two texts, for `format --diff`.
#pragma once

#include <string>
#include <string_view>

namespace vesk_tool {

// The lines of `after` against those of `before` (each line without its
// LF, CR LF or CR) as a unified diff with three lines of context, headed
// "--- NAME" and "+++ NAME (formatted)"; empty when the lines are the same.
// The diff is computed by dtl (Debian's libdtl-dev, header-only).
std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view name);

}  // namespace vesk_tool
