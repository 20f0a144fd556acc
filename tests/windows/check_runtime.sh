#!/bin/sh
# The DLLs a Windows program imports: the universal C runtime's sets and
# system DLLs, never the old msvcrt.dll (whose FILE* the UCRT cannot read).
#
#   check_runtime.sh OBJDUMP FILE...
objdump=$1
shift
status=0
for file in "$@"; do
    imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
    if [ -z "$imports" ]; then
        echo "FAILED: no imports read from $file"
        status=1
    elif printf '%s\n' "$imports" | grep -qi '^msvcr'; then
        echo "FAILED: $file imports the old C runtime:"
        printf '%s\n' "$imports"
        status=1
    elif ! printf '%s\n' "$imports" | grep -q '^api-ms-win-crt-'; then
        echo "FAILED: $file imports no UCRT set:"
        printf '%s\n' "$imports"
        status=1
    fi
done
[ $status -eq 0 ] && echo "every file uses the universal C runtime"
exit $status
