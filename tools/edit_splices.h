// `set` and `rm` as splices of the file's text: what the path leads to is
// looked up before the library makes the edit, and the splices are made
// after it, from the edited document, so that every byte the edit does not
// change stays as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "path_edit.h"
#include "splice.h"
#include "splice_text.h"
#include "table_lines.h"
#include "text/source_map.h"

namespace vesk_tool {

class EditSplicer {
public:
    // `doc` is the document read from the map's text, not yet edited;
    // `layout` gives the text's line break and indentation unit (its
    // indentation is set per splice). The map must outlive this.
    EditSplicer(const vesk::SourceMap& map, const vesk_doc* doc, std::vector<std::string> path, Layout layout);

    // The splices that set `value` at the path, once setAtPath has set it
    // in `doc`; empty with a message (naming `name`) when the memory runs
    // out while rendering.
    std::optional<std::vector<Splice>> afterSet(const vesk_doc* doc, const NewValue& value, std::string_view name);
    // The splices that remove what the path names, before removeAtPath
    // removes it: its lines with its own comment lines, or where it shares
    // a line, its bytes and the blanks after them.
    std::vector<Splice> removal() const;
    // The splices that remove the column the path names (TABLE.COLUMN)
    // from its table's header and rows; before removeColumnAtPath.
    std::vector<Splice> columnRemoval(const vesk_doc* doc) const;

    // The splice of the text the splices give that writes the container of
    // what the path names anew in canonical form, from the edited `doc`:
    // the retry when the splices do not read back as meant. None for the
    // root, whose canonical form is --canonical's.
    std::optional<Splice> retry(const vesk_doc* doc, const std::vector<Splice>& splices, std::string_view name);
    // The line of that container, for the note that it was written anew.
    unsigned containerLine() const;
    // The span of that container's value in the text the splices give, and
    // the digest of the container in the edited `doc`: what the new text
    // is read back by. None when the container is the root.
    std::optional<std::pair<vesk::Span, std::uint64_t>> region(const vesk_doc* doc,
                                                               const std::vector<Splice>& splices) const;

    // Where the comment lines start that the splices drop, as they write
    // anew what held them: for warnings.
    const std::vector<std::uint64_t>& droppedComments() const { return dropped_; }
    // Those the retry drops, once it is made.
    const std::vector<std::uint64_t>& retryDroppedComments() const { return retryDropped_; }

private:
    // Node `after` of the edited document in canonical form, in the place
    // of node `before`'s value: where a splice cannot keep the layout.
    std::optional<Splice> rewritten(const vesk_doc* doc, vesk_node before, vesk_node after, std::string_view name);
    // The container the edit changes: the parent of what the path names,
    // or the deepest node it reaches when it leads past it.
    vesk_node container() const;
    // The new child `child` of container nodes_.back() (under `key` in a
    // block or keyed table), on a line of its own after its last child.
    std::optional<std::vector<Splice>> added(const vesk_doc* doc, const std::string* key, vesk_node child,
                                             std::string_view name);
    // The column where the values of a block's strings start, when they
    // all start at one and there are two or more; else 0. New strings in
    // the edited `doc` are not in the map and do not count.
    std::uint64_t valueColumn(const vesk_doc* doc, vesk_node block) const;
    std::string unitIn(const vesk_doc* doc, vesk_node container, std::string_view indent) const;

    const vesk::SourceMap& map_;
    std::vector<std::string> path_;
    Layout layout_;
    std::vector<vesk_node> nodes_;  // nodes_[i]: the node of the path's first i parts, root first
    bool cell_ = false;             // the whole path names a cell of row nodes_.back()
    std::size_t cellIndex_ = 0;     // its place among the row's cells in the text
    bool wasString_ = false;        // the path named a string
    vesk_node lastChild_ = 0;       // nodes_.back()'s last child, when the path leads past it
    std::unique_ptr<TableLines> table_;  // the table whose lines the edit changes
    std::vector<std::uint64_t> dropped_, retryDropped_;
};

}  // namespace vesk_tool
