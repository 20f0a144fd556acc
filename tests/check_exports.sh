#!/bin/sh
# Checks that the shared library exports exactly the functions that the public
# header declares, and nothing else.
lib=$1
header=$2
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRr]$/ {print $3}' | sort)
declared=$(sed -n 's/^VESK_API [^(]*[ *]\(vesk_[a-z0-9_]*\)(.*/\1/p' "$header" | sort)
if [ "$exported" != "$declared" ]; then
    echo "exported and declared functions differ:"
    printf '%s\n' "$exported" > /tmp/vesk_exported.$$
    printf '%s\n' "$declared" | diff /tmp/vesk_exported.$$ - 
    rm -f /tmp/vesk_exported.$$
    exit 1
fi
echo "$(printf '%s\n' "$exported" | wc -l) vesk_ functions exported, as declared"
