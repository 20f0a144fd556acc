/* Parses a document given on the command line (or a bad one), then writes it
 * back as canonical text: the library's core promise, with its error
 * handling. */
#include <stdio.h>
#include <string.h>

#include "vesk.h"

int main(int argc, char **argv) {
    const char *text = argc > 1 ? argv[1] : "name demo\nlimits {\n  reads 10\n";
    vesk_error err = {0};
    vesk_doc *doc = vesk_doc_parse(text, strlen(text), "example", &err);
    if (!doc) {
        fprintf(stderr, "%s\n", err.message ? err.message : "out of memory");
        vesk_error_clear(&err);
        return 1;
    }
    vesk_owned_str out = vesk_doc_serialize(doc, "  ", 2, &err);
    int written = out.ptr != NULL;
    if (written) fwrite(out.ptr, 1, out.len, stdout);
    else fprintf(stderr, "%s\n", err.message ? err.message : "out of memory");
    vesk_owned_str_free(&out);
    vesk_error_clear(&err);
    vesk_doc_free(doc);
    return written ? 0 : 1;
}
