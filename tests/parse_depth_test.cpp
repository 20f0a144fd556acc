// A million levels of nesting (a tenth under the sanitizers) parse on a
// 1 MiB stack, and so does the error at the end of such a text.
#include <gtest/gtest.h>

#include <string>

#include "support/small_stack.h"
#include "reference/parser.h"

using namespace vesk;

namespace {

constexpr std::size_t kDepth = test::kDeepLevels;

enum class Shape { Blocks, Lists, Mixed };

// Level i opens a block ("k {") or a list ("k [" in a block, "[" or "{" in a
// list), each on its own line; `closed` appends the closers in reverse.
std::string nestedText(Shape shape, bool closed) {
    std::string text;
    text.reserve(kDepth * 6);
    std::string closers;
    closers.reserve(kDepth * 2);
    bool inList = false;
    for (std::size_t i = 0; i < kDepth; ++i) {
        bool list = shape == Shape::Lists || (shape == Shape::Mixed && i % 2 == 0);
        text += inList ? "" : "k ";
        text += list ? "[\n" : "{\n";
        closers += list ? "]\n" : "}\n";
        inList = list;
    }
    if (closed) text.append(closers.rbegin(), closers.rend());
    return text;
}

// Depth of the chain of single containers below the root, walked without
// recursion; every level holds exactly one child.
std::size_t chainDepth(const Block& root) {
    std::size_t depth = 0;
    const VeskValue* v = root.entryAt(0).second.get();
    while (v != nullptr) {
        ++depth;
        if (const Block* b = std::get_if<Block>(&v->value)) {
            v = b->empty() ? nullptr : b->entryAt(0).second.get();
        } else {
            const Array& a = v->asArray();
            v = a.items.empty() ? nullptr : a.items.front().get();
        }
    }
    return depth;
}

}  // namespace

TEST(ParseDepth, MillionLevelsOnSmallStack) {
    for (Shape shape : {Shape::Blocks, Shape::Lists, Shape::Mixed}) {
        const std::string text = nestedText(shape, true);
        std::size_t depth = 0;
        test::runOnStack(test::kWindowsStack, [&] {
            Parser parser(text, "deep");
            const Block root = parser.parseDocument();
            depth = chainDepth(root);
        });
        EXPECT_EQ(depth, kDepth) << static_cast<int>(shape);
    }
}

TEST(ParseDepth, MillionOpenLevelsFailAtTheEnd) {
    for (Shape shape : {Shape::Blocks, Shape::Lists, Shape::Mixed}) {
        // The innermost level decides the missing closer: the last one opened.
        const bool innermostList = shape != Shape::Blocks && (shape == Shape::Lists || (kDepth - 1) % 2 == 0);
        const std::string text = nestedText(shape, false);
        bool raised = false;
        test::runOnStack(test::kWindowsStack, [&] {
            try {
                Parser parser(text, "deep");
                parser.parseDocument();
            } catch (const ParseError& e) {
                raised = true;
                EXPECT_EQ(e.code, ParseErrorCode::UnexpectedEOF);
                EXPECT_EQ(e.message, innermostList ? "expected ']', got end of file" : "expected '}', got end of file");
                EXPECT_EQ(e.pos.line, kDepth + 1);
                EXPECT_EQ(e.pos.column, 1);
                EXPECT_EQ(e.pos.offset, text.size());
                EXPECT_EQ(e.rendered(), "deep:" + std::to_string(kDepth + 1) + ":1: error: " + e.message + "\n");
            }
        });
        EXPECT_TRUE(raised) << static_cast<int>(shape);
    }
}

TEST(ParseDepth, ErrorDeepInsideReportsItsPlace) {
    // A duplicate key at the bottom of a million blocks, found when the
    // innermost block closes.
    std::string text;
    for (std::size_t i = 0; i < kDepth; ++i) text += "k {\n";
    text += "a 1\na 2\n";
    const std::uint64_t dupOffset = text.size() - 4;
    for (std::size_t i = 0; i < kDepth; ++i) text += "}\n";
    test::runOnStack(test::kWindowsStack, [&] {
        try {
            Parser parser(std::move(text), "");
            parser.parseDocument();
            ADD_FAILURE() << "no error";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.code, ParseErrorCode::DuplicateKey);
            EXPECT_EQ(e.pos.line, kDepth + 2);
            EXPECT_EQ(e.pos.offset, dupOffset);
            EXPECT_EQ(e.rendered(), std::to_string(kDepth + 2) + ":1: error: duplicate key 'a'\n  a 2\n  ^");
        }
    });
}
