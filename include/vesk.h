/*
 * vesk.h: the C interface of libvesk_ffi, a reader, editor and writer of
 * vesk documents.
 *
 * Documents. A `vesk_doc` is opaque. The caller owns each document from its
 * creation (vesk_doc_new or a parse function) until vesk_doc_free; the
 * document owns every node in it, attached or not. A document is used by one
 * thread at a time; separate documents share nothing.
 *
 * Handles. A `vesk_node` is the index of a node in its document's store;
 * 0 means no node. A handle is valid when it is not 0 and below the number
 * of slots; a released node keeps a valid handle with kind 0 until a later
 * constructor hands the slot out again.
 *
 * Views. A `vesk_str` borrows text stored in the document: `ptr` is never
 * NULL, the byte after the last is a NUL (not counted in `len`), and every
 * empty or failed result points at one static empty string. A view lives
 * until the next call that changes the same document (any call that creates
 * a node may move every stored text); views of static texts never expire.
 *
 * Owned texts and messages come from the C heap (malloc) and go back with
 * vesk_owned_str_free, vesk_free or vesk_error_clear.
 *
 * Windows. The DLL uses the universal C runtime (UCRT), as programs built
 * with Visual Studio 2015 and later do: a FILE* given to vesk_doc_parse_fp
 * must come from that runtime. Whatever the caller's runtime, memory the
 * library returns goes back only through the library's own functions above,
 * never through the caller's free().
 *
 * Text arguments are a pointer and a length in bytes; a NULL pointer stands
 * for the empty text whatever the length. No exception crosses this
 * interface: every failure is a status, a 0 or empty result, or the error
 * record.
 */
#ifndef VESK_H
#define VESK_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(_WIN32)
#  if defined(VESK_BUILDING)
#    define VESK_API __declspec(dllexport)
#  else
#    define VESK_API __declspec(dllimport)
#  endif
#else
#  define VESK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VESK_FFI_ABI_VERSION 3u

typedef struct vesk_doc vesk_doc;
typedef uint32_t vesk_node;
typedef uint32_t vesk_kind;
typedef uint32_t vesk_status;

/* Statuses of the functions that change a document. */
#define VESK_OK 0u
#define VESK_INVALID 1u      /* null document, bad handle, or out of memory */
#define VESK_NOT_FOUND 2u    /* the key or column is not present */
#define VESK_WRONG_KIND 3u   /* a node is not of the kind required */
#define VESK_OUT_OF_RANGE 4u /* the position is at or past the end */

/* Node kinds; 1 is never used. Kinds 3 to 6 are containers. */
#define VESK_KIND_NONE 0u
#define VESK_KIND_STRING 2u
#define VESK_KIND_BLOCK 3u
#define VESK_KIND_ARRAY 4u
#define VESK_KIND_TABLE 5u
#define VESK_KIND_KEYED_TABLE 6u
#define VESK_KIND_ROW 7u

/* Borrowed view of text stored in a document (see Views above). */
typedef struct vesk_str {
    const char *ptr;
    uint64_t len;
} vesk_str;

/* Text handed to the caller: `ptr` is a malloc block of len + 1 bytes ending
 * in a NUL, or NULL on failure. Release it once. */
typedef struct vesk_owned_str {
    char *ptr;
    uint64_t len;
} vesk_owned_str;

/* Caller-owned error record, 40 bytes. All zero means no failure. A parse
 * error has `line` >= 1 and its code, column and byte offset; every other
 * failure has only `message` (a malloc block, NUL-terminated, or NULL when
 * the heap could not supply it). Functions that take a record clear it on
 * entry, releasing an earlier message. */
typedef struct vesk_error {
    int32_t code;
    uint32_t line;
    uint32_t column;
    uint32_t reserved_; /* padding, always 0 after a clear */
    uint64_t offset;
    char *message;
    uint64_t message_len;
} vesk_error;

/* ---- Conventions and memory ------------------------------------------- */

/* None of these four allocates, so none can fail for lack of memory. */

/* Returns VESK_FFI_ABI_VERSION (3). */
VESK_API uint32_t vesk_ffi_abi_version(void);

/* Releases a block the library took from the C heap for the caller (an owned
 * text's ptr, an error message). NULL does nothing. */
VESK_API void vesk_free(void *ptr);

/* Releases s->ptr (NULL does nothing; so does a NULL s). The record itself is
 * left as it is: do not release it a second time. */
VESK_API void vesk_owned_str_free(vesk_owned_str *s);

/* Releases err->message and sets all 40 bytes to zero. NULL does nothing. */
VESK_API void vesk_error_clear(vesk_error *err);

/* ---- Documents and nodes ---------------------------------------------- */

/* Only vesk_doc_new allocates; the other four cannot fail for lack of
 * memory. */

/* Creates an empty document: slot 0 and an empty root block at handle 1.
 * Returns NULL when memory runs out. Free it with vesk_doc_free. */
VESK_API vesk_doc *vesk_doc_new(void);

/* Frees the document and everything in it; every handle and view of it
 * ends. NULL does nothing. */
VESK_API void vesk_doc_free(vesk_doc *doc);

/* Returns the root block's handle (1 after creation, parsing or a
 * document-level reordering); 0 for a NULL document. */
VESK_API vesk_node vesk_doc_root(const vesk_doc *doc);

/* Returns the node's kind (2 to 7); 0 for a NULL document, handle 0, a handle
 * beyond the store or a released slot. */
VESK_API vesk_kind vesk_node_kind(const vesk_doc *doc, vesk_node node);

/* Returns 1 when the node is a block, array, table or keyed table, else 0
 * (also for a NULL document or an invalid handle). */
VESK_API int32_t vesk_node_is_container(const vesk_doc *doc, vesk_node node);

/* ---- Parsing and writing --------------------------------------------- */

/* Parse functions return a new document (free it with vesk_doc_free), or NULL
 * on failure. `err` may be NULL; it is cleared first. A parse error fills
 * code, line (>= 1), column, offset and the rendered message
 * "[name:]line:column: error: message" followed by the source line and a
 * caret; any other failure only the message. Lack of memory gives NULL with
 * "exception: " and the reason (std::bad_alloc's description, such as
 * "exception: std::bad_alloc"), and no message at all when even that cannot
 * be allocated. */

/* Parses text_len bytes of text (any bytes; NULL is the empty text). The text
 * is copied; source_name (NUL-terminated, may be NULL) prefixes error
 * messages. Lack of memory: NULL with "exception: " and the reason. */
VESK_API vesk_doc *vesk_doc_parse(const char *text, uint64_t text_len, const char *source_name, vesk_error *err);

/* Parses the file at path (NUL-terminated, opened "rb"), the path being the
 * source name. Fails with "path is null", "could not open: " + path, or
 * "file read error" when reading fails after the file was opened. On
 * Windows a path that is valid UTF-8 is opened through the wide-character
 * functions, so any file name can be given in UTF-8; any other path is read
 * in the ANSI code page (an ASCII path is the same either way). */
VESK_API vesk_doc *vesk_doc_parse_file(const char *path, vesk_error *err);

/* Parses what remains of an open stream, read in 4096-byte chunks until a
 * short read. On Windows the stream must be one of the universal C runtime
 * (see the top of this file). The stream is neither closed, rewound nor cleared. Fails with
 * "fp is null", or "file read error" when the stream's error indicator is
 * set after reading. Lack of memory: "exception: " and the reason. */
VESK_API vesk_doc *vesk_doc_parse_fp(FILE *fp, const char *source_name, vesk_error *err);

/* Writes the document as canonical text, each level indented by the unit
 * (indent, indent_len): NULL means one tab, length 0 no indentation. err may
 * be NULL and is cleared first. A NULL doc fails with "doc is null"; a table
 * row without exactly its table's columns, a keyed-table row lacking a column
 * of the first row, and lack of memory with "exception: " and the reason;
 * no message when the heap cannot supply it or the returned block.
 * Returns a malloc block (vesk_owned_str_free); {NULL, 0} on failure. */
VESK_API vesk_owned_str vesk_doc_serialize(const vesk_doc *doc, const char *indent, uint64_t indent_len,
                                           vesk_error *err);

/* Writes one node's value alone: no key, no comment of its own, no final line
 * break. Node 0, a handle beyond the store or the root writes the whole
 * document as vesk_doc_serialize does. Indent, err, failures and ownership
 * as for vesk_doc_serialize. */
VESK_API vesk_owned_str vesk_node_serialize(const vesk_doc *doc, vesk_node node, const char *indent,
                                            uint64_t indent_len, vesk_error *err);

/* Returns the name of a parse error code (0 "UnexpectedToken" to 9
 * "KeyInBlock"); the empty view for a code above 9. The view is static and
 * never expires; nothing is allocated. */
VESK_API vesk_str vesk_parse_error_code_name(uint32_t code);

/* ---- Comments, strings, arrays and blocks ----------------------------- */

/* Bad arguments in this family: a NULL document or a handle that is 0 or
 * beyond the store gives VESK_INVALID (VESK_WRONG_KIND from vesk_map_set and
 * vesk_map_remove), 0 or the empty view; a node of another kind, a released
 * one included, gives VESK_WRONG_KIND, 0 or the empty view. A call that does
 * not return VESK_OK changes nothing. Text arguments are copied; returned
 * views live as told under Views.
 *
 * Children. A handle stored by a setter becomes a child owned by the
 * container. A child that is replaced by another handle or removed is
 * released at once with its whole subtree, and the next constructors hand its
 * handles out again, the subtree's root first. Handles that name no live node
 * (0, beyond the store, a released slot) are stored as given and write as an
 * empty string. A live node that already has a parent, the root, and the
 * container itself or one of its ancestors are refused with VESK_INVALID,
 * after every other check; storing the child that is already at that key or
 * position is VESK_OK and releases nothing.
 *
 * Readers (a count, a handle or a view; not vesk_map_get_or_insert) allocate
 * nothing, so they cannot fail for lack of memory; each setter says what
 * running out of it gives. */

/* Returns a view of the node's comment; works on every valid handle, a
 * released slot included (whose comment goes when the slot is reused). */
VESK_API vesk_str vesk_node_comment_get(const vesk_doc *doc, vesk_node node);

/* Replaces the comment of any valid node (a released slot included) by a copy
 * of the text. VESK_INVALID also when memory runs out. */
VESK_API vesk_status vesk_node_comment_set(vesk_doc *doc, vesk_node node, const char *text,
                                           uint64_t len);

/* Returns a view of the header comment of an array, table or keyed table. */
VESK_API vesk_str vesk_node_header_comment_get(const vesk_doc *doc, vesk_node node);

/* Replaces the header comment of an array, table or keyed table by a copy of
 * the text. VESK_INVALID also when memory runs out. */
VESK_API vesk_status vesk_node_header_comment_set(vesk_doc *doc, vesk_node node,
                                                  const char *text, uint64_t len);

/* Returns a view of a string node's text. */
VESK_API vesk_str vesk_string_get(const vesk_doc *doc, vesk_node node);

/* Replaces a string node's text by a copy of the text. VESK_INVALID also when
 * memory runs out. */
VESK_API vesk_status vesk_string_set(vesk_doc *doc, vesk_node node, const char *text,
                                     uint64_t len);

/* Returns the number of elements of an array. */
VESK_API uint64_t vesk_array_len(const vesk_doc *doc, vesk_node array);

/* Returns the element at `pos`; 0 when `pos` is not below the length. */
VESK_API vesk_node vesk_array_get(const vesk_doc *doc, vesk_node array, uint64_t pos);

/* Stores `child` at `pos` and releases the element it replaces.
 * VESK_OUT_OF_RANGE when `pos` is not below the length. Needs no memory, so
 * it cannot fail for lack of it. */
VESK_API vesk_status vesk_array_set(vesk_doc *doc, vesk_node array, uint64_t pos,
                                    vesk_node child);

/* Appends `child` to an array. VESK_INVALID also when memory runs out. */
VESK_API vesk_status vesk_array_push(vesk_doc *doc, vesk_node array, vesk_node child);

/* Removes the element at `pos` (later elements move down one place), then
 * releases it. VESK_OUT_OF_RANGE when `pos` is not below the length. Needs no
 * memory, so it cannot fail for lack of it. */
VESK_API vesk_status vesk_array_remove(vesk_doc *doc, vesk_node array, uint64_t pos);

/* Returns the number of entries of a block. Keyed tables are not maps for
 * the vesk_map_ functions. */
VESK_API uint64_t vesk_map_len(const vesk_doc *doc, vesk_node map);

/* Returns a view of the key of entry `pos`; empty when `pos` is not below the
 * number of entries. */
VESK_API vesk_str vesk_map_key_at(const vesk_doc *doc, vesk_node map, uint64_t pos);

/* Returns the child of entry `pos`; 0 when `pos` is not below the number of
 * entries. */
VESK_API vesk_node vesk_map_value_at(const vesk_doc *doc, vesk_node map, uint64_t pos);

/* Returns the child stored under the key; 0 when the key is absent. The key
 * is not copied, so this cannot fail for lack of memory. */
VESK_API vesk_node vesk_map_get(const vesk_doc *doc, vesk_node map, const char *key,
                                uint64_t key_len);

/* Returns the child stored under the key; when the key is absent, appends it
 * with a new string node of empty text and returns that node. 0 also when
 * memory runs out, with nothing added. */
VESK_API vesk_node vesk_map_get_or_insert(vesk_doc *doc, vesk_node map, const char *key,
                                          uint64_t key_len);

/* Stores `child` under the key: in place (the entry keeps its position,
 * the replaced child is released) or appended last. VESK_WRONG_KIND also for
 * handle 0 or beyond the store; VESK_INVALID when memory runs out. */
VESK_API vesk_status vesk_map_set(vesk_doc *doc, vesk_node map, const char *key,
                                  uint64_t key_len, vesk_node child);

/* Removes the entry under the key (later entries move down one place), then
 * releases its child. VESK_NOT_FOUND when absent; VESK_WRONG_KIND also for
 * handle 0 or beyond the store. Needs no memory, so it cannot fail for lack
 * of it. */
VESK_API vesk_status vesk_map_remove(vesk_doc *doc, vesk_node map, const char *key,
                                     uint64_t key_len);

/* ---- Tables, keyed tables, rows and constructors ---------------------- */

/* Bad arguments in this family: a NULL document or a container handle that
 * is 0 or beyond the store gives VESK_INVALID, 0 or the empty view; a
 * container of another kind, a released one included, gives VESK_WRONG_KIND,
 * 0 or the empty view; a position not below the count or an absent key gives
 * 0 or the empty view from readers. A row argument that is 0, beyond the
 * store or not a row is VESK_WRONG_KIND. A call that does not return VESK_OK
 * changes nothing. Text arguments are copied; returned views live as told
 * under Views. Rows are attached by handle, not copied: the caller may go on
 * editing them. A table or keyed table owns its rows and releases one that is
 * replaced or removed; attaching follows the rules told under Children above
 * (a row that already has a parent is refused with VESK_INVALID). Neither
 * kind checks its rows' cells against its columns. Readers allocate nothing,
 * so they cannot fail for lack of memory; each setter says what running out
 * of it gives. */

/* Returns the number of columns of a table. */
VESK_API uint64_t vesk_table_col_count(const vesk_doc *doc, vesk_node table);

/* Returns the number of rows of a table. */
VESK_API uint64_t vesk_table_row_count(const vesk_doc *doc, vesk_node table);

/* Returns the number of columns of a keyed table. */
VESK_API uint64_t vesk_keyed_table_col_count(const vesk_doc *doc, vesk_node table);

/* Returns the number of rows of a keyed table. */
VESK_API uint64_t vesk_keyed_table_row_count(const vesk_doc *doc, vesk_node table);

/* Returns the number of cells of a row. */
VESK_API uint64_t vesk_row_col_count(const vesk_doc *doc, vesk_node row);

/* Returns a view of the table's column name at `pos`. */
VESK_API vesk_str vesk_table_col_name(const vesk_doc *doc, vesk_node table, uint64_t pos);

/* Returns a view of the keyed table's column name at `pos`. */
VESK_API vesk_str vesk_keyed_table_col_name(const vesk_doc *doc, vesk_node table,
                                            uint64_t pos);

/* Returns a view of the row key at `pos` of a keyed table. */
VESK_API vesk_str vesk_keyed_table_row_key_at(const vesk_doc *doc, vesk_node table,
                                              uint64_t pos);

/* Returns a view of the column name of the row's cell at `pos`. */
VESK_API vesk_str vesk_row_col_name_at(const vesk_doc *doc, vesk_node row, uint64_t pos);

/* Returns a view of the value of the row's cell at `pos`. */
VESK_API vesk_str vesk_row_col_value_at(const vesk_doc *doc, vesk_node row, uint64_t pos);

/* Returns a view of the value of the row's cell named `col`. The name is not
 * copied, so this cannot fail for lack of memory. */
VESK_API vesk_str vesk_row_get(const vesk_doc *doc, vesk_node row, const char *col,
                               uint64_t col_len);

/* Returns a view of a row's comment (the one vesk_node_comment_get reads);
 * empty for a node of any other kind. */
VESK_API vesk_str vesk_row_comment_get(const vesk_doc *doc, vesk_node row);

/* Returns the row handle at `pos` of a table. */
VESK_API vesk_node vesk_table_row_at(const vesk_doc *doc, vesk_node table, uint64_t pos);

/* Returns the row handle at `pos` of a keyed table. */
VESK_API vesk_node vesk_keyed_table_row_at(const vesk_doc *doc, vesk_node table,
                                           uint64_t pos);

/* Returns the row stored under the key of a keyed table. The key is not
 * copied, so this cannot fail for lack of memory. */
VESK_API vesk_node vesk_keyed_table_row_get(const vesk_doc *doc, vesk_node table,
                                            const char *key, uint64_t key_len);

/* Appends a copy of the name to a table's columns, even when the name is
 * already there; rows are not touched. VESK_INVALID also when memory runs
 * out. */
VESK_API vesk_status vesk_table_col_append(vesk_doc *doc, vesk_node table,
                                           const char *name, uint64_t name_len);

/* As vesk_table_col_append, for a keyed table. */
VESK_API vesk_status vesk_keyed_table_col_append(vesk_doc *doc, vesk_node table,
                                                 const char *name, uint64_t name_len);

/* Appends a row to a table. VESK_INVALID also when memory runs out. */
VESK_API vesk_status vesk_table_row_append(vesk_doc *doc, vesk_node table, vesk_node row);

/* Puts a row at `pos` of a table and releases the row it replaces. The
 * position is checked before the row: VESK_OUT_OF_RANGE when `pos` is not
 * below the row count. Needs no memory, so it cannot fail for lack of it. */
VESK_API vesk_status vesk_table_row_set(vesk_doc *doc, vesk_node table, uint64_t pos,
                                        vesk_node row);

/* Removes the row at `pos` of a table (later rows move up one place), then
 * releases it. VESK_OUT_OF_RANGE when `pos` is not below the row count. Needs
 * no memory, so it cannot fail for lack of it. */
VESK_API vesk_status vesk_table_row_remove(vesk_doc *doc, vesk_node table, uint64_t pos);

/* Stores a row under the key of a keyed table: in place (the pair keeps its
 * position, the replaced row is released) or appended last. VESK_INVALID
 * also when memory runs out. */
VESK_API vesk_status vesk_keyed_table_row_set(vesk_doc *doc, vesk_node table,
                                              const char *key, uint64_t key_len,
                                              vesk_node row);

/* Removes the pair under the key of a keyed table (later pairs move up one
 * place), then releases its row. VESK_NOT_FOUND when absent. The key is not
 * copied, so this cannot fail for lack of memory. */
VESK_API vesk_status vesk_keyed_table_row_remove(vesk_doc *doc, vesk_node table,
                                                 const char *key, uint64_t key_len);

/* Sets the value of the row's cell named `col`: in place when the column is
 * there, else as a new cell at the end. Both texts are copied. VESK_INVALID
 * also when memory runs out. */
VESK_API vesk_status vesk_row_set(vesk_doc *doc, vesk_node row, const char *col,
                                  uint64_t col_len, const char *value,
                                  uint64_t value_len);

/* Removes the row's cell named `col` (later cells move up one place).
 * VESK_NOT_FOUND when absent. The rows of a parsed or ordered table share
 * their column names; the first change to one row's names gives it its own
 * copy, so this gives VESK_INVALID when memory runs out. */
VESK_API vesk_status vesk_row_remove(vesk_doc *doc, vesk_node row, const char *col,
                                     uint64_t col_len);

/* Replaces a row's comment by a copy of the text. VESK_INVALID also when
 * memory runs out. */
VESK_API vesk_status vesk_row_comment_set(vesk_doc *doc, vesk_node row, const char *text,
                                          uint64_t len);

/* Constructors. Each returns the handle of a new free-standing node, owned by
 * the document until a setter attaches it; the most recently released slot is
 * reused first. 0 for a NULL document or when memory runs out. */

/* Makes a string node holding a copy of the text. */
VESK_API vesk_node vesk_new_string(vesk_doc *doc, const char *text, uint64_t len);

/* Makes an empty block. */
VESK_API vesk_node vesk_new_block(vesk_doc *doc);

/* Makes an empty array. */
VESK_API vesk_node vesk_new_array(vesk_doc *doc);

/* Makes a table without columns or rows. */
VESK_API vesk_node vesk_new_table(vesk_doc *doc);

/* Makes a keyed table without columns or rows. */
VESK_API vesk_node vesk_new_keyed_table(vesk_doc *doc);

/* Makes a row without cells. */
VESK_API vesk_node vesk_new_row(vesk_doc *doc);

/* ---- Key ordering ----------------------------------------------------- */

/* Orders reorder the entries of blocks only: array items, table rows and
 * cells keep their order. Keys compare as unsigned bytes, a prefix first.
 * None reports anything; a NULL document does nothing.
 *
 * Weights: `count` pairs of `keys[i]` (NUL-terminated; a NULL array or
 * element is the empty key) and `weights[i]` (a NULL array gives 0.0). A key
 * listed twice takes its last weight; an unlisted key weighs 0.0; a NaN
 * weight counts as 0.0. */

/* Orders every block of the document: string values before containers, then
 * by key; stable. The document is rebuilt: every handle is renumbered (fetch
 * the root again), and unattached nodes are dropped. On failure (a table row
 * that disagrees with its columns, lack of memory) the document is left
 * exactly as it was. */
VESK_API void vesk_doc_order(vesk_doc *doc);

/* As vesk_doc_order, by weight: heavier keys first, equal weights by key. */
VESK_API void vesk_doc_order_weighted(vesk_doc *doc, const char *const *keys, const float *weights,
                                      uint64_t count);

/* Orders, in place, the block `node` (or the blocks below the array `node`)
 * and every block below it, by key; all handles stay valid. Any other node,
 * 0 or a handle beyond the store changes nothing; so does lack of memory. */
VESK_API void vesk_node_order(vesk_doc *doc, vesk_node node);

/* As vesk_node_order, by weight: lighter keys first; entries of equal weight
 * keep their previous order. */
VESK_API void vesk_node_order_weighted(vesk_doc *doc, vesk_node node, const char *const *keys,
                                       const float *weights, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
