#!/bin/sh
# Checks that the shared library, or the .def file listing a DLL's exports,
# exports exactly the functions that the public header declares, and nothing
# else.
lib=$1
header=$2
case $lib in
    *.def) exported=$(sed -n '/^EXPORTS/,$ s/^[[:space:]]\{1,\}\([^[:space:]@]*\).*/\1/p' "$lib" | sort) ;;
    *) exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | sort) ;;
esac
declared=$(sed -n 's/^VESK_API [^(]*[ *]\(vesk_[a-z0-9_]*\)(.*/\1/p' "$header" | sort)
if [ "$exported" != "$declared" ]; then
    echo "exported and declared functions differ:"
    printf '%s\n' "$exported" > /tmp/vesk_exported.$$
    printf '%s\n' "$declared" | diff /tmp/vesk_exported.$$ - 
    rm -f /tmp/vesk_exported.$$
    exit 1
fi
echo "$(printf '%s\n' "$exported" | wc -l) vesk_ functions exported, as declared"
