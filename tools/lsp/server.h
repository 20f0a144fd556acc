// `vesk lsp`: a language server for vesk documents over standard input and
// output, speaking the Language Server Protocol 3.17.
#pragma once

namespace vesk_tool::lsp {

// Serves one client until it sends `exit` or closes standard input.
// Returns 0 when `shutdown` came first, 1 otherwise, as the protocol asks.
// Nothing but protocol messages is written to standard output; failures
// are answered with the protocol's error codes and never end the server.
int serve();

}  // namespace vesk_tool::lsp
