/* The two ways a Windows program hands the DLL a file:
 * - a FILE* it opened with its own C runtime's fopen, which must be the
 *   runtime the DLL uses, to vesk_doc_parse_fp;
 * - a UTF-8 path to vesk_doc_parse_file, here a name outside the ANSI code
 *   page (Cyrillic; the check is skipped where the code page is UTF-8, since
 *   there it would prove nothing).
 * The argument says which: "stream" or "name". Returns 0 when the file
 * parses, 77 when skipped. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "vesk.h"

static const char kText[] = "name service\nport 8080\n";

/* Whether doc holds kText, written back canonically. */
static int holdsText(vesk_doc *doc, const char *how) {
    vesk_error err = {0};
    vesk_owned_str out = vesk_doc_serialize(doc, NULL, 0, &err);
    const int same = out.ptr && out.len == strlen(kText) && memcmp(out.ptr, kText, out.len) == 0;
    if (!same) fprintf(stderr, "%s: the document does not write back as read\n", how);
    vesk_owned_str_free(&out);
    vesk_doc_free(doc);
    return same;
}

static int parsesFromStream(void) {
    vesk_error err = {0};
    vesk_doc *doc;
    FILE *file = fopen("stream.vesk", "wb");
    if (!file || fputs(kText, file) < 0 || fclose(file) != 0) return 0;
    file = fopen("stream.vesk", "rb");
    if (!file) return 0;
    doc = vesk_doc_parse_fp(file, "stream.vesk", &err);
    fclose(file);
    if (!doc) {
        fprintf(stderr, "vesk_doc_parse_fp: %.*s\n", (int)err.message_len, err.message ? err.message : "");
        vesk_error_clear(&err);
        return 0;
    }
    return holdsText(doc, "vesk_doc_parse_fp");
}

static int parsesCyrillicName(void) {
    static const wchar_t kWideName[] = L"\x0434\x0430\x043d\x043d\x044b\x0435.vesk";
    static const char kUtf8Name[] = "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.vesk"; /* данные.vesk */
    vesk_error err = {0};
    vesk_doc *doc;
    FILE *file = _wfopen(kWideName, L"wb");
    if (!file || fputs(kText, file) < 0 || fclose(file) != 0) return 0;
    doc = vesk_doc_parse_file(kUtf8Name, &err);
    _wremove(kWideName);
    if (!doc) {
        fprintf(stderr, "vesk_doc_parse_file: %.*s\n", (int)err.message_len, err.message ? err.message : "");
        vesk_error_clear(&err);
        return 0;
    }
    return holdsText(doc, "vesk_doc_parse_file");
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "stream") == 0) {
        const int ok = parsesFromStream();
        remove("stream.vesk");
        return ok ? 0 : 1;
    }
    if (argc == 2 && strcmp(argv[1], "name") == 0) {
        if (GetACP() == CP_UTF8) {
            fprintf(stderr, "the ANSI code page is UTF-8: a file name check proves nothing here\n");
            return 77;
        }
        return parsesCyrillicName() ? 0 : 1;
    }
    fprintf(stderr, "usage: file_check stream|name\n");
    return 2;
}
