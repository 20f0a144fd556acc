#!/bin/sh
# vesk.exe under wine on files whose names are outside the ANSI code page
# (Cyrillic, with wine's Western default): it reads, checks and rewrites
# them in place, finds them in a folder (naming them with Windows's
# separator), and names them right in its messages. Wine turns the command line and the names on disk into UTF-16
# by the locale's character set, hence LANG=C.UTF-8.
#
#   tool_file_names.sh WINE VESK_EXE
wine=$1
vesk=$2
export LANG=C.UTF-8 WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
expect() {  # what, expected, actual
    if [ "$2" != "$3" ]; then
        printf 'FAILED: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
        failed=1
    fi
}
# The tool's messages end in CR LF on Windows.
run() { "$wine" "$vesk" "$@" 2>&1 | tr -d '\r'; }
# What a command printed, then its exit status.
status() {
    out=$("$wine" "$vesk" "$@" 2>&1)
    printf '%sexit %s' "$out" "$?" | tr -d '\r'
}
mkdir папка
printf 'port    8080\nname сервис\n' > папка/данные.vesk
canonical=$(printf 'port 8080\nname сервис')

expect "get" "8080" "$(run get папка/данные.vesk port)"
expect "check of a file not in canonical form" "exit 0" "$(status check папка/данные.vesk)"
expect "format --check names the file" "папка/данные.vesk" "$(run format --check папка/данные.vesk)"
expect "format --check walks the folder" 'папка\данные.vesk' "$(run format --check папка)"
expect "format -w succeeds" "exit 0" "$(status format -w папка/данные.vesk)"
expect "format -w rewrites in place" "$canonical" "$(cat папка/данные.vesk)"
expect "no temporary file is left" "данные.vesk" "$(ls -A папка)"
expect "set -w succeeds" "exit 0" "$(status set -w папка/данные.vesk port 9090)"
expect "set -w" "9090" "$(run get папка/данные.vesk port)"
expect "a missing file is named in the message" "vesk: нет.vesk: cannot open: No such file or directory" \
    "$(run check нет.vesk)"
[ $failed -eq 0 ] && echo "vesk.exe: file names outside the ANSI code page work"
exit $failed
