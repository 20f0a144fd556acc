// A request the server understood but will not carry out, with the reason
// shown to the user: answered with the protocol's RequestFailed error.
#pragma once

#include <stdexcept>

namespace vesk_tool::lsp {

struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace vesk_tool::lsp
