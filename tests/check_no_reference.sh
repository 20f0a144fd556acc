#!/bin/sh
# Checks that a built library holds none of the reference model the tests
# compare it with (tests/reference: the core values, their lexer, parser and
# writer, the conversions and the core-tree orders): the library has one
# reader, one writer and one document model. Usage: check_no_reference.sh NM
# LIBRARY, with the nm of the library's toolchain.
nm=$1
lib=$2
symbols=$("$nm" -C "$lib") || exit 1
# A library without a symbol table would pass unseen.
if ! printf '%s\n' "$symbols" | grep -q 'vesk_doc_parse'; then
    echo "$lib: no symbol table to check"
    exit 1
fi
found=$(printf '%s\n' "$symbols" |
    grep -E 'vesk::(Parser|Lexer|Serializer|VeskValue|Block|Table|KeyedTable|Token|Map)\b|importDocument|exportDocument|exportValue|orderTree' |
    grep -v 'vesk_')
if [ -n "$found" ]; then
    echo "$lib holds the reference model:"
    printf '%s\n' "$found" | head -20
    exit 1
fi
echo "$lib holds no symbol of the reference model"
