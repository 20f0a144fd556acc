// Conventions shared by the whole C interface: version, memory, error record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ffi/boundary.h"
#include "vesk.h"

using namespace vesk;

namespace {
bool allZero(const vesk_error& e) {
    static const vesk_error zero{};
    return std::memcmp(&e, &zero, sizeof e) == 0;
}
}  // namespace

TEST(Conventions, VersionAndFrees) {
    EXPECT_EQ(vesk_ffi_abi_version(), 3u);
    vesk_free(nullptr);
    vesk_owned_str s{static_cast<char*>(std::malloc(4)), 3};
    vesk_owned_str_free(&s);
    vesk_owned_str none{nullptr, 0};
    vesk_owned_str_free(&none);
    vesk_owned_str_free(nullptr);
}

TEST(Conventions, ErrorClear) {
    vesk_error_clear(nullptr);
    vesk_error e{};
    vesk_error_clear(&e);
    EXPECT_TRUE(allZero(e));
    setErrorMessage(&e, "boom");
    e.line = 3;
    vesk_error_clear(&e);
    EXPECT_TRUE(allZero(e));
}

TEST(Conventions, EmptyViewPointsAtNul) {
    const vesk_str v = emptyView();
    ASSERT_NE(v.ptr, nullptr);
    EXPECT_EQ(v.len, 0u);
    EXPECT_EQ(*v.ptr, '\0');
}

TEST(Conventions, ReportingFillsTheRecord) {
    vesk_error e{};
    setErrorMessage(&e, "left from before");  // released by the next call
    int r = reporting(&e, -1, []() -> int { throw std::invalid_argument("Table::append \xE2\x80\x94 x"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(e.line, 0u);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(std::string(e.message, e.message_len), "exception: Table::append \xE2\x80\x94 x");
    EXPECT_EQ(e.message[e.message_len], '\0');

    reporting(&e, -1, []() -> int { throw 42; });
    EXPECT_EQ(std::string(e.message, e.message_len), "unknown exception");

    reporting(&e, -1, []() -> int {
        throw ParseError(ParseErrorCode::DuplicateKey, SourcePos{3, 5, 20, 24}, "duplicate key 'a'", "f.vesk", "    a 1");
    });
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.line, 3u);
    EXPECT_EQ(e.column, 5u);
    EXPECT_EQ(e.offset, 24u);
    EXPECT_EQ(std::string(e.message, e.message_len), "f.vesk:3:5: error: duplicate key 'a'\n      a 1\n      ^");

    EXPECT_EQ(reporting(&e, -1, [] { return 7; }), 7);
    EXPECT_TRUE(allZero(e));
    EXPECT_EQ(reporting(nullptr, -1, []() -> int { throw 1; }), -1);
}
