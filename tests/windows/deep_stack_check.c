/* A document nested a million levels deep parses, writes, orders and frees
 * on the main thread of a Windows program, linked with the Windows default
 * stack of 1 MiB. Returns 0 when every step worked. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk.h"

#define DEPTH 1000000

/* Blocks and lists alternate: "k [" in a block, "{" in a list. */
static char *deepText(int closed, size_t *len) {
    char *text = malloc((size_t)DEPTH * 6 + 1);
    size_t n = 0;
    int i;
    if (!text) return NULL;
    for (i = 0; i < DEPTH; ++i) {
        const char *line = i % 2 ? "{\n" : "k [\n";
        memcpy(text + n, line, strlen(line));
        n += strlen(line);
    }
    for (i = DEPTH - 1; closed && i >= 0; --i) {
        memcpy(text + n, i % 2 ? "}\n" : "]\n", 2);
        n += 2;
    }
    *len = n;
    return text;
}

static int fail(const char *what) {
    fprintf(stderr, "deep_stack_check: %s\n", what);
    return 1;
}

int main(void) {
    vesk_error err = {0};
    size_t len = 0;
    char *text = deepText(0, &len);
    vesk_doc *doc;
    vesk_owned_str out;
    if (!text) return fail("out of memory");
    if (vesk_doc_parse(text, len, NULL, &err) || err.line != DEPTH + 1) return fail("unclosed text did not fail");
    vesk_error_clear(&err);
    free(text);

    text = deepText(1, &len);
    if (!text) return fail("out of memory");
    doc = vesk_doc_parse(text, len, NULL, &err);
    free(text);
    if (!doc) return fail("parse failed");
    out = vesk_doc_serialize(doc, "", 0, &err);
    if (!out.ptr) return fail("serialize failed");
    vesk_owned_str_free(&out);
    out = vesk_node_serialize(doc, 2, "", 0, &err);
    if (!out.ptr) return fail("node serialize failed");
    vesk_owned_str_free(&out);
    vesk_node_order(doc, vesk_doc_root(doc));
    vesk_doc_order(doc);
    if (vesk_node_kind(doc, vesk_doc_root(doc)) != VESK_KIND_BLOCK) return fail("order lost the root");
    vesk_doc_free(doc);
    puts("deep_stack_check: ok");
    return 0;
}
