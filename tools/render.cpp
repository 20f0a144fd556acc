#include "render.h"

#include "diagnostics.h"
#include "input.h"

namespace vesk_tool {

OwnedText render(const vesk_doc* doc, vesk_node node, std::string_view indent, std::string_view name) {
    vesk_error err{};
    vesk_owned_str text = vesk_node_serialize(doc, node, indent.data(), indent.size(), &err);
    OwnedText result;
    if (!text.ptr) {
        reportError(name, messageOf(err));
        vesk_error_clear(&err);
        return result;
    }
    result.ptr.reset(text.ptr);
    result.len = static_cast<std::size_t>(text.len);
    return result;
}

}  // namespace vesk_tool
