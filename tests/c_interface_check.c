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
    vesk_doc_free(doc);
    vesk_free(NULL);
    puts("c interface ok");
    return 0;
}
