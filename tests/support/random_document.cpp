/*
 * Makes a document and then runs a random series of steps on it, each step building, attaching,
 * editing or removing something through the C interface. Handles of new nodes go into seen_, and
 * those of containers into containers_ too; later steps draw their targets from these lists. The
 * results of the editing calls are ignored, so a call may be refused and the series still goes on.
 * Choices come from the one generator behind pick, so adding, dropping or moving a draw shifts
 * what the later draws decide.
 */
#include "support/random_document.h"

#include <random>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

namespace {

// Besides plain words there are an empty key, one with a space, one with a quote and a backslash,
// one that starts with # and one of bytes above 0x7F.
constexpr std::string_view kKeys[] = {"a", "b", "c", "key", "", "two words", "q\"\\", "#x", "\xC3\xA9"};
constexpr std::string_view kTexts[] = {"v",         "",        "key",      "a b", "tab\there", "line\nbreak",
                                       "back\\slash", "[x]",   "{",        "#",   "cr\r",      "\"q\""};
// The line ends vary on purpose: LF, a bare CR, CRLF, one at the very end, and texts made of
// nothing else.
constexpr std::string_view kComments[] = {"",      "c",       "two\nlines", "cr\rline", "crlf\r\nline",
                                          "end\n", "\n",      "# hash",     "\r\n\r\n"};
// The list is short, so independent draws often repeat a column name.
constexpr std::string_view kColumns[] = {"a", "b", "c", "key", ""};

// Builds the document of randomDocument.
class RandomDocument {
public:
    // The root goes into both lists before the first step, so neither is ever empty when anySeen
    // or anyContainer takes its size as the bound of a draw.
    explicit RandomDocument(std::uint32_t seed) : rng_(seed), doc_(vesk_doc_new()) {
        containers_.push_back(vesk_doc_root(doc_));
        seen_.push_back(vesk_doc_root(doc_));
        // Between 20 and 219 steps.
        const unsigned steps = 20 + pick(200);
        for (unsigned i = 0; i < steps; ++i) step();
    }

    // This class has no destructor that frees the document, so it outlives the builder and belongs
    // to whoever called randomDocument.
    vesk_doc* doc() const noexcept { return doc_; }

private:
    // Gives 0 to n - 1; n must not be 0. The standard fixes the numbers mt19937 yields, but not
    // those of its distributions, so a plain remainder is used.
    unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    template <std::size_t N>
    std::string_view any(const std::string_view (&words)[N]) {
        return words[pick(N)];
    }
    // One draw in twelve gives a handle from 1000 to 1004. The steps make at most one node each,
    // so at most 219 in all, and these handles stay well above them.
    vesk_node anySeen() { return pick(12) == 0 ? 1000 + pick(5) : seen_[pick(static_cast<unsigned>(seen_.size()))]; }
    // Mostly one of the latest containers, so that documents grow deep.
    vesk_node anyContainer() {
        const unsigned n = static_cast<unsigned>(containers_.size());
        // Half the time one of the last six: with 10 containers this picks index 4 to 9. With
        // fewer than six the bound is n, so the index cannot fall below 0.
        if (pick(2) == 0) return containers_[n - 1 - pick(n < 6 ? n : 6)];
        return containers_[pick(n)];
    }
    // Keys of a few spellings, often with a digit after them, so that most
    // entries are new and some replace others.
    std::string anyKey() {
        std::string key(any(kKeys));
        if (pick(2) == 0) key += static_cast<char>('0' + pick(10));
        return key;
    }

    // A new row whose cells are the columns of a table or keyed table seen
    // (in any order, now and then one too few or too many), or any columns.
    vesk_node newRow(vesk_node table) {
        const vesk_node row = vesk_new_row(doc_);
        std::vector<std::string> columns;
        const vesk_kind kind = vesk_node_kind(doc_, table);
        if (kind == VESK_KIND_TABLE || kind == VESK_KIND_KEYED_TABLE) {
            const bool keyed = kind == VESK_KIND_KEYED_TABLE;
            const std::uint64_t n = keyed ? vesk_keyed_table_col_count(doc_, table) : vesk_table_col_count(doc_, table);
            for (std::uint64_t i = 0; i < n; ++i) {
                const vesk_str c =
                    keyed ? vesk_keyed_table_col_name(doc_, table, i) : vesk_table_col_name(doc_, table, i);
                // Copied into strings, so that the list can be shuffled, shortened and extended
                // without touching the table.
                columns.emplace_back(c.ptr, c.len);
            }
            // Shuffles from the back: each place swaps with itself or an earlier one. It is
            // written out because std::shuffle may give another order in another standard library.
            for (std::size_t i = columns.size(); i > 1; --i) {
                std::swap(columns[i - 1], columns[pick(static_cast<unsigned>(i))]);
            }
            // The two changes are drawn apart, so a row may lose one column and gain another,
            // which keeps the count but not the names. After the shuffle, the last column can be
            // any of the table's.
            if (pick(8) == 0 && !columns.empty()) columns.pop_back();
            if (pick(8) == 0) columns.emplace_back(any(kColumns));
        } else {
            // Zero to three columns, for a row not made for a table.
            for (unsigned i = pick(4); i > 0; --i) columns.emplace_back(any(kColumns));
        }
        for (const std::string& c : columns) {
            const std::string_view v = any(kTexts);
            vesk_row_set(doc_, row, c.data(), c.size(), v.data(), v.size());
        }
        return row;
    }

    // Containers of the kinds that take rows, most recent first.
    vesk_node anyTable() {
        // Decrementing inside the condition lets the unsigned index reach 0 and stop. The kind is
        // asked anew each time, since a listed handle may have been released. Each table is taken
        // two times in three, so the latest gets 2/3 of the draws and the one before it 2/9. If
        // none is taken, the caller gets any container, perhaps a block or an array.
        for (std::size_t i = containers_.size(); i-- > 0;) {
            const vesk_kind k = vesk_node_kind(doc_, containers_[i]);
            if ((k == VESK_KIND_TABLE || k == VESK_KIND_KEYED_TABLE) && pick(3) != 0) return containers_[i];
        }
        return anyContainer();
    }

    // A new node, usually attached at once, as a document is built: a row
    // to the table it was made for.
    void addNode() {
        vesk_node h;
        vesk_node container = anyContainer();
        // Of eight values, two make a string, one a block, one an array, one a table of either
        // kind, and the last three a row.
        switch (pick(8)) {
            case 0:
            case 1: {
                const std::string_view t = any(kTexts);
                h = vesk_new_string(doc_, t.data(), t.size());
                break;
            }
            case 2: h = vesk_new_block(doc_); break;
            case 3: h = vesk_new_array(doc_); break;
            case 4: {
                const bool keyed = pick(2) == 0;
                h = keyed ? vesk_new_keyed_table(doc_) : vesk_new_table(doc_);
                for (unsigned i = pick(4); i > 0; --i) {
                    const std::string_view c = any(kColumns);
                    if (keyed) {
                        vesk_keyed_table_col_append(doc_, h, c.data(), c.size());
                    } else {
                        vesk_table_col_append(doc_, h, c.data(), c.size());
                    }
                }
                break;
            }
            default:
                container = anyTable();
                h = newRow(container);
                break;
        }
        seen_.push_back(h);
        if (vesk_node_is_container(doc_, h)) containers_.push_back(h);
        // One node in six stays free-standing; being in seen_, it can still be attached by a later
        // step.
        if (pick(6) != 0) attach(container, h);
    }

    // Attaches `child` to `container` in the way its kind takes children.
    void attach(vesk_node container, vesk_node child) {
        const std::string key = anyKey();
        switch (vesk_node_kind(doc_, container)) {
            case VESK_KIND_BLOCK: vesk_map_set(doc_, container, key.data(), key.size(), child); break;
            case VESK_KIND_ARRAY:
                // One time in four the child goes to index 0, 1 or 2, which may lie beyond the
                // end.
                if (pick(4) == 0) {
                    vesk_array_set(doc_, container, pick(3), child);
                } else {
                    vesk_array_push(doc_, container, child);
                }
                break;
            case VESK_KIND_TABLE:
                if (pick(4) == 0) {
                    vesk_table_row_set(doc_, container, pick(3), child);
                } else {
                    vesk_table_row_append(doc_, container, child);
                }
                break;
            case VESK_KIND_KEYED_TABLE:
                vesk_keyed_table_row_set(doc_, container, key.data(), key.size(), child);
                break;
            // Reached when the handle no longer names a container, for instance after its release.
            default: break;
        }
    }

    // The key or index is drawn without looking at the contents, so it may name no entry. Handles
    // of what is removed stay in the lists.
    void remove(vesk_node container) {
        const std::string key = anyKey();
        switch (vesk_node_kind(doc_, container)) {
            case VESK_KIND_BLOCK: vesk_map_remove(doc_, container, key.data(), key.size()); break;
            case VESK_KIND_ARRAY: vesk_array_remove(doc_, container, pick(3)); break;
            case VESK_KIND_TABLE: vesk_table_row_remove(doc_, container, pick(3)); break;
            case VESK_KIND_KEYED_TABLE:
                vesk_keyed_table_row_remove(doc_, container, key.data(), key.size());
                break;
            default: break;
        }
    }

    void step() {
        // Of fourteen values, five add a node, seven each have an action of their own, and the
        // last two, under default, set a string's text.
        switch (pick(14)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: addNode(); break;
            case 5: remove(anyContainer()); break;
            case 6: {
                const std::string_view c = any(kComments);
                vesk_node_comment_set(doc_, anySeen(), c.data(), c.size());
                break;
            }
            case 7: {
                const std::string_view c = any(kComments);
                vesk_node_header_comment_set(doc_, anyContainer(), c.data(), c.size());
                break;
            }
            case 8: {
                const std::string_view c = any(kColumns);
                const std::string_view v = any(kTexts);
                vesk_row_set(doc_, anySeen(), c.data(), c.size(), v.data(), v.size());
                break;
            }
            case 9: {
                const std::string_view c = any(kColumns);
                vesk_row_remove(doc_, anySeen(), c.data(), c.size());
                break;
            }
            case 10: {
                const std::string_view c = any(kColumns);
                const vesk_node t = anyContainer();
                // Both calls are made whatever t is. A node has one kind, so at least one of the
                // calls meets a node of the wrong kind.
                vesk_table_col_append(doc_, t, c.data(), c.size());
                vesk_keyed_table_col_append(doc_, t, c.data(), c.size());
                break;
            }
            case 11: attach(anyContainer(), anySeen()); break;
            default: {
                const std::string_view t = any(kTexts);
                vesk_string_set(doc_, anySeen(), t.data(), t.size());
                break;
            }
        }
    }

    std::mt19937 rng_;
    vesk_doc* doc_;
    // Nothing is ever taken out of these two lists, which is how released handles come to be used
    // again.
    std::vector<vesk_node> seen_;
    std::vector<vesk_node> containers_;
};

}  // namespace

vesk_doc* randomDocument(std::uint32_t seed) { return RandomDocument(seed).doc(); }

}  // namespace vesk::test
