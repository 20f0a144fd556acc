#include "reference/value.h"

#include <stdexcept>

namespace vesk {

namespace {

// Moves the children a value owns onto the work list, leaving the value a
// leaf whose destruction cannot recurse.
void takeChildren(VeskValue& v, std::vector<ValuePtr>& work) {
    if (Block* b = std::get_if<Block>(&v.value)) {
        for (auto& entry : *b) {
            if (entry.second) work.push_back(std::move(entry.second));
        }
    } else if (Array* a = std::get_if<Array>(&v.value)) {
        for (auto& item : a->items) {
            if (item) work.push_back(std::move(item));
        }
    }
}

bool hasChildren(const VeskValue& v) noexcept {
    if (const Block* b = std::get_if<Block>(&v.value)) {
        for (const auto& entry : *b) {
            if (entry.second) return true;
        }
    } else if (const Array* a = std::get_if<Array>(&v.value)) {
        for (const auto& item : a->items) {
            if (item) return true;
        }
    }
    return false;
}

// Without memory for a work list: repeatedly walk down the last child chain
// to a leaf and free it. Slow (depth per node) but allocation-free.
void destroyWithoutMemory(ValuePtr& top) noexcept {
    while (top) {
        ValuePtr* slot = &top;
        for (;;) {
            VeskValue& v = **slot;
            ValuePtr* next = nullptr;
            if (Block* b = std::get_if<Block>(&v.value)) {
                for (auto it = b->entries().rbegin(); it != b->entries().rend() && !next; ++it) {
                    if (it->second) next = &it->second;
                }
            } else if (Array* a = std::get_if<Array>(&v.value)) {
                for (auto it = a->items.rbegin(); it != a->items.rend() && !next; ++it) {
                    if (*it) next = &*it;
                }
            }
            if (!next) break;
            slot = next;
        }
        slot->reset();
    }
}

// Frees a list of owned values and everything below them with a heap work
// list instead of recursion.
void dismantle(std::vector<ValuePtr>& work) noexcept {
    while (!work.empty()) {
        ValuePtr v = std::move(work.back());
        work.pop_back();
        if (!hasChildren(*v)) continue;
        try {
            takeChildren(*v, work);
        } catch (...) {
            // The work list could not grow: the children not yet moved stay
            // in v, which is freed the slow way.
            destroyWithoutMemory(v);
        }
    }
}

// Frees one owned child and its subtree without recursion.
void release(ValuePtr& child, std::vector<ValuePtr>& work) noexcept {
    if (!child || !hasChildren(*child)) return;  // a leaf dies without recursing
    try {
        work.push_back(std::move(child));
    } catch (...) {
        destroyWithoutMemory(child);
        return;
    }
    dismantle(work);
}

}  // namespace

Block::~Block() {
    std::vector<ValuePtr> work;
    for (auto& entry : *this) release(entry.second, work);
}

Array::~Array() {
    std::vector<ValuePtr> work;
    for (auto& item : items) release(item, work);
}

void Array::append(VeskValue&& value) {
    items.push_back(std::make_unique<VeskValue>(std::move(value)));
}

namespace {
[[noreturn]] void wrongKind(const char* accessor, const char* what) {
    throw std::runtime_error(std::string("VeskValue::") + accessor + "() \xE2\x80\x94 value is not " + what);
}
}  // namespace

std::string& VeskValue::asString() {
    if (auto* p = std::get_if<std::string>(&value)) return *p;
    wrongKind("asString", "a string");
}
const std::string& VeskValue::asString() const { return const_cast<VeskValue*>(this)->asString(); }
Block& VeskValue::asBlock() {
    if (auto* p = std::get_if<Block>(&value)) return *p;
    wrongKind("asBlock", "a block");
}
const Block& VeskValue::asBlock() const { return const_cast<VeskValue*>(this)->asBlock(); }
Array& VeskValue::asArray() {
    if (auto* p = std::get_if<Array>(&value)) return *p;
    wrongKind("asArray", "an array");
}
const Array& VeskValue::asArray() const { return const_cast<VeskValue*>(this)->asArray(); }
Table& VeskValue::asTable() {
    if (auto* p = std::get_if<Table>(&value)) return *p;
    wrongKind("asTable", "a table");
}
const Table& VeskValue::asTable() const { return const_cast<VeskValue*>(this)->asTable(); }
KeyedTable& VeskValue::asKeyedTable() {
    if (auto* p = std::get_if<KeyedTable>(&value)) return *p;
    wrongKind("asKeyedTable", "a keyed table");
}
const KeyedTable& VeskValue::asKeyedTable() const { return const_cast<VeskValue*>(this)->asKeyedTable(); }

}  // namespace vesk
