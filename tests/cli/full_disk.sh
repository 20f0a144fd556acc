#!/bin/sh
# A full disk during an in-place rewrite: on a small file system mounted in
# a mount namespace of its own (nothing is mounted outside this command),
# `format -w` must fail with the write error and leave the original file
# byte for byte as it was, with no temporary file beside it. Exits 77
# (skipped) where no mount namespace can be made.
#
#   full_disk.sh VESK
vesk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if ! unshare -rm true 2>/dev/null; then
    echo "no mount namespace here: skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
awk 'BEGIN { for (i = 0; i < 400; i++) print "key" i "    value" }' > large.vesk
result=$(unshare -rm sh -c '
    mkdir full && mount -t tmpfs -o size=12k tmpfs full || exit 3
    cp large.vesk full/ && "$1" format -w full/large.vesk 2>&1
    echo "exit $?"
    cmp -s full/large.vesk large.vesk && echo unchanged
    ls -A full' sh "$vesk")
expected=$(printf '%s\n' "vesk: full/large.vesk: write error: No space left on device" "exit 1" unchanged large.vesk)
if [ "$result" != "$expected" ]; then
    echo "FAILED: in-place rewriting on a full disk gave:"
    echo "$result"
    exit 1
fi
echo "full disk: the original is kept"
