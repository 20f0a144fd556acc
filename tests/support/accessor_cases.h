// Shared machinery of the accessor tests: results rendered as comparable
// text, a document holding one node of every kind, and the table-driven
// check of a family's answers to bad arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vesk.h"

namespace vesk::test {

// Results as text, so that a failed comparison says what came back.
std::string status(vesk_status s);
std::string node(vesk_node h);
std::string count(std::uint64_t n);
// "empty" only for the static empty view; other views must end in a NUL.
std::string view(vesk_str v);

inline const std::string kEmpty = "empty";

// A document with one free-standing node of every kind, each container
// holding one element under key "k" (rows: one cell, column "k"), a released
// slot and a spare free-standing row.
struct Sample {
    Sample();
    ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    vesk_node of(unsigned kind) const;

    vesk_doc* doc;
    vesk_node string, block, array, table, keyedTable, row, released, spareRow;
};

// One member of a family. `call` invokes it on a node; `arg` is the position
// where the member takes one, else selects its key: "k" for 0, an absent
// key otherwise. `spare` is a free-standing row to pass as child or row.
struct Member {
    std::string name;
    std::vector<unsigned> accepts;  // VESK_KIND_NONE too when a released slot is accepted
    std::function<std::string(vesk_doc* doc, vesk_node h, std::uint64_t arg, vesk_node spare)> call;
    std::string badDoc;
    std::string badHandle;  // 0, the slot count, the largest handle
    std::string wrongKind;  // every other kind, and a released slot
    std::string beyond;     // a position at or past the end, or an absent key; "" when not applicable
};

// The key selected by `arg` (see Member).
const char* keyFor(std::uint64_t arg);
std::uint64_t keyLen(std::uint64_t arg);

// Runs every member against every bad argument, expecting its answer and an
// unchanged store.
void checkBadArguments(const std::vector<Member>& family);

}  // namespace vesk::test
