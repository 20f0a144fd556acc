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

/* ---- Comments, strings, arrays and blocks ----------------------------- */

/* ---- Tables, keyed tables, rows and constructors ---------------------- */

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
