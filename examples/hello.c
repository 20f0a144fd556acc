/* Creates a document and prints the kind of its root node. */
#include <stdio.h>

#include "vesk.h"

int main(void) {
    vesk_doc *doc = vesk_doc_new();
    if (!doc) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    vesk_node root = vesk_doc_root(doc);
    printf("libvesk ABI %u: root node %u has kind %u\n", vesk_ffi_abi_version(), root, vesk_node_kind(doc, root));
    vesk_doc_free(doc);
    return 0;
}
