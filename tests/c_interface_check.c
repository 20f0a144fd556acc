/* Compiled as strict C99: the header must be valid C, and a C program must
 * link and run against the shared library. */
#include <stdio.h>
#include <string.h>

#include "vesk.h"

int main(void) {
    vesk_error err;
    vesk_doc *doc;
    memset(&err, 0, sizeof err);
    vesk_error_clear(&err);
    if (vesk_ffi_abi_version() != 3u) return 1;
    doc = vesk_doc_new();
    if (!doc || vesk_node_kind(doc, vesk_doc_root(doc)) != VESK_KIND_BLOCK) return 2;
    if (vesk_map_set(doc, vesk_doc_root(doc), "k", 1, vesk_new_string(doc, "v", 1)) != VESK_OK) return 3;
    if (vesk_string_get(doc, vesk_map_get(doc, vesk_doc_root(doc), "k", 1)).len != 1) return 4;
    vesk_doc_free(doc);
    vesk_free(NULL);
    puts("c interface ok");
    return 0;
}
