// Exported functions shared by the whole interface: version and memory.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "vesk.h"

// The binary layout of the records that cross the interface.

static_assert(sizeof(vesk_error) == 40, "vesk_error is 40 bytes");
static_assert(offsetof(vesk_error, code) == 0);
static_assert(offsetof(vesk_error, line) == 4);
static_assert(offsetof(vesk_error, column) == 8);
static_assert(offsetof(vesk_error, offset) == 16);
static_assert(offsetof(vesk_error, message) == 24);
static_assert(offsetof(vesk_error, message_len) == 32);
static_assert(sizeof(vesk_str) == 16 && offsetof(vesk_str, len) == 8);
static_assert(sizeof(vesk_owned_str) == 16 && offsetof(vesk_owned_str, len) == 8);

extern "C" {

VESK_API uint32_t vesk_ffi_abi_version(void) { return VESK_FFI_ABI_VERSION; }

VESK_API void vesk_free(void* ptr) { std::free(ptr); }

VESK_API void vesk_owned_str_free(vesk_owned_str* s) {
    if (s) std::free(s->ptr);
}

VESK_API void vesk_error_clear(vesk_error* err) {
    if (!err) return;
    std::free(err->message);
    std::memset(err, 0, sizeof *err);
}

}  // extern "C"
