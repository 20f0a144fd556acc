#!/bin/sh
# Runs the vesk tool over tables of invocations, one table per command, and
# compares what each prints (standard output, then standard error, and the
# exit status) with the table's golden file, TABLE.expected. Then rewrites
# files in place under faults: each failure must leave the original byte for
# byte as it was and no temporary file behind.
#
#   run.sh VESK              check
#   VESK_UPDATE=1 run.sh VESK  rewrite the golden files (review the diff)
vesk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cp "$here"/fixtures/* "$here"/../../examples/sample.vesk "$work"
cd "$work" || exit 1
failed=0

# A folder of documents for the commands that walk folders: a link to a
# file is taken, a link to a folder (here a loop) is not followed.
mkdir -p tree/b tree/a
cp canonical.vesk tree/a/one.vesk
cp sample.vesk tree/b/two.vesk
cp bad.vesk tree/b/three.vesk
echo 'not a document' > tree/notes.txt
ln -s ../b/two.vesk tree/a/link.vesk
ln -s .. tree/b/loop

# Compares the table NAME's output with its golden file, or with
# VESK_UPDATE set rewrites the golden file.
verdict() {
    if [ -n "$VESK_UPDATE" ]; then
        cp "$work/$1.actual" "$here/$1.expected"
    elif ! diff -u "$here/$1.expected" "$work/$1.actual"; then
        echo "FAILED: table $1"
        failed=1
    fi
}

# Each line of standard input is one invocation's arguments, as shell words.
table() {
    name=$1
    actual="$work/$name.actual"
    : > "$actual"
    while IFS= read -r args; do
        [ -z "$args" ] && continue
        {
            printf '$ vesk %s\n' "$args"
            eval "\"\$vesk\" $args" 2>"$work/stderr"
            echo "[exit $?]"
            cat "$work/stderr"
        } >> "$actual"
    done
    verdict "$name"
}

table usage <<'CASES'
--help
--version
format --help
frobnicate
--bogus
format --bogus sample.vesk
format --indent 4x sample.vesk
format --indent 17 sample.vesk
format --indent '#' sample.vesk
format --newline cr sample.vesk
format --check --write sample.vesk
format -w
set sample.vesk name
get sample.vesk
check
json a.vesk b.vesk
sort --weight name sample.vesk
CASES

table format <<'CASES'
format --indent 2 sample.vesk
format --indent 0 canonical.vesk
format --indent tab -q sample.vesk
format < canonical.vesk
format -- canonical.vesk
format -q canonical.vesk bad.vesk canonical.vesk
format --check sample.vesk canonical.vesk crlf.vesk
format --check -q sample.vesk bad.vesk missing.vesk
format --check canonical.vesk
format crlf.vesk
format --newline lf crlf.vesk
format --newline crlf canonical.vesk
format comments.vesk
format bom.vesk
format control.vesk
format .
format -q empty_comment_lines.vesk
format -w -q empty_comment_lines.vesk
format --check empty_comment_lines.vesk
format tree
format --check tree
format -w -q tree
format --check tree
format --diff -q sample.vesk
format --diff canonical.vesk
format --check --diff -q crlf.vesk canonical.vesk
format --diff -w canonical.vesk
format kept_comments.vesk
format -q kept_comments.vesk > kept_formatted.vesk
format --check kept_formatted.vesk
format --diff kept_formatted.vesk
CASES

table check <<'CASES'
check bad.vesk
check sample.vesk canonical.vesk bom.vesk
check -q sample.vesk bom.vesk
check comments_more.vesk
check canonical.vesk missing.vesk control.vesk
check key_entry.vesk
check key_in_block.vesk
check bom_error.vesk
check tab_error.vesk
check utf8_error.vesk
check -q tree
CASES

table get <<'CASES'
get sample.vesk staff.1.phone
get sample.vesk quotas.pro
get sample.vesk staff.0
get sample.vesk features.1
get --indent 2 sample.vesk upstream
get sample.vesk upstream.tertiary
get sample.vesk name.first
get sample.vesk staff.1.email
get sample.vesk staff.1.phone.x
get sample.vesk features.x
get canonical.vesk 'dotted\.key'
get sample.vesk 'upstream.\primary'
get bom.vesk port
get missing.vesk port
CASES

table set <<'CASES'
set edit.vesk name 'billing service'
set edit.vesk upstream.primary db9.internal
set edit.vesk upstream.backup.host db2.internal
set edit.vesk features.1 metrics
set edit.vesk features.0 logging
set edit.vesk features.5 metrics
set edit.vesk staff.0.role 'owner and on call'
set edit.vesk quotas.free.writes 20
set edit.vesk quotas.gold.reads 1
set edit.vesk staff.0 x
set edit.vesk staff.0.email x
set edit.vesk name.first x
set --vesk edit.vesk upstream "$(printf '{\n primary db3\n}')"
set --vesk edit.vesk tags "$(printf '[\n a\n "b c"\n]')"
set --vesk edit.vesk features.1 "$(printf '[\n x\n]')"
set --vesk edit.vesk staff.0.role "$(printf '[\n a\n]')"
set --vesk edit.vesk tags '{'
set --vesk edit.vesk tags 'a b'
set --vesk edit.vesk tags "$(printf '[\n a\n b {\n]')"
set --vesk edit.vesk tags "$(printf 'x\nb\x01 c')"
set --vesk edit.vesk tags "$(printf '{\r\n a 1\r\n b\t"\303\251\r\n}')"
set --indent 2 crlf.vesk server.port 99
set edit.vesk '' x
set edit.vesk 'a\\b' x
set edit.vesk 'a\\.b' x
set edit.vesk 'a\.b.c' x
set edit.vesk 'a\bc' x
set edit.vesk 'a\' x
set bom.vesk port 1
set --strip-bom bom.vesk port 1
set -w --strip-bom bom_write.vesk port 8080
get bom_write.vesk port
set -w spaces.vesk upstream.primary db2
format --check --indent 4 spaces.vesk
get --indent keep spaces.vesk upstream
set --indent keep edit.vesk upstream.primary db3
set edit.vesk quotas.gold.reads 5
set edit.vesk staff.1.role oncall
set --row edit.vesk staff.1 'Bo "on call"'
set --row edit.vesk staff.0 'Ann boss'
set --row edit.vesk quotas.gold '5 6'
set --row edit.vesk quotas.free 1
set --row edit.vesk staff.3 'a b'
set --row edit.vesk name 'a b'
set --row --vesk edit.vesk staff.0 'a b'
CASES

table rm <<'CASES'
rm edit.vesk upstream
rm edit.vesk features.0
rm edit.vesk staff.0
rm edit.vesk quotas.free
rm edit.vesk upstream.backup
rm edit.vesk features.9
rm edit.vesk staff.0.name
rm edit.vesk name.first
rm bom.vesk name
rm --strip-bom bom.vesk name
rm edit.vesk staff.0.role
rm --column sample.vesk staff.phone
rm --column edit.vesk quotas.reads
rm --column edit.vesk staff.x
rm --column edit.vesk name.x
rm --column edit.vesk staff
CASES

table json <<'CASES'
json sample.vesk
json canonical.vesk
json latin1.vesk
json --lossy latin1.vesk
from-json data.json
from-json --indent 2 data.json
from-json list.json
from-json broken.json
from-json numbers.json
from-json leading_zero.json
json bom.vesk
CASES

table sort <<'CASES'
sort --indent 2 --weight name=2 --weight port=1 sample.vesk
sort --canonical --indent 2 --weight name=2 --weight port=1 sample.vesk
sort sample.vesk | diff -u --label sample.vesk --label sorted sample.vesk -
sort canonical.vesk
sort bom.vesk
sort --strip-bom bom.vesk
sort --check sample.vesk canonical.vesk
sort -w spaces.vesk
sort --check spaces.vesk
sort --canonical -w spaces.vesk
format --check --indent 4 spaces.vesk
sort --check --write spaces.vesk
sort -w
sort sort_layout.vesk
sort sort_layout.vesk | diff -u --label sort_layout.vesk --label sorted sort_layout.vesk -
sort sort_crlf.vesk | od -An -c
sort sort_shared.vesk
sort --check sort_shared.vesk
CASES

# Edits of hand-written documents: each case prints the lines its output
# changes against its file (a unified diff without the file names), so
# that the golden file shows that an edit changes only what it must.
spliced() {
    name=$1
    actual="$work/$name.actual"
    : > "$actual"
    while IFS='|' read -r file args; do
        [ -z "$file" ] && continue
        {
            printf '$ vesk %s\n' "$args"
            eval "\"\$vesk\" $args" >"$work/out" 2>"$work/stderr"
            echo "[exit $?]"
            diff -u "$file" "$work/out" | tail -n +3
            cat "$work/stderr"
        } >> "$actual"
    done
    verdict "$name"
}

spliced splice <<'CASES'
layout.vesk|set layout.vesk port 8081
layout.vesk|set layout.vesk name 'billing service'
layout.vesk|set layout.vesk timeout 1
layout.vesk|set layout.vesk upstream.backup db3.internal
layout.vesk|set layout.vesk upstream.pool.size 4
layout.vesk|set layout.vesk logging.level debug
layout.vesk|set layout.vesk features.2 metrics
layout.vesk|set layout.vesk features.0 logging
layout.vesk|set layout.vesk staff.1.role 'on call'
layout.vesk|set layout.vesk staff.0.phone none
layout.vesk|set layout.vesk staff.2.name Bo
layout.vesk|set layout.vesk quotas.gold.reads 50000
layout.vesk|set --row layout.vesk quotas.free '1 2'
layout.vesk|set --row layout.vesk staff.2 'Bo "on call" "+1 555 0102"'
layout.vesk|set --vesk layout.vesk upstream "$(printf '{\n primary db3\n}')"
layout.vesk|rm layout.vesk name
layout.vesk|rm layout.vesk upstream
layout.vesk|rm layout.vesk upstream.fallback
layout.vesk|rm layout.vesk features.0
layout.vesk|rm layout.vesk staff.1
layout.vesk|rm layout.vesk quotas.pro
layout.vesk|rm layout.vesk quotas
layout.vesk|rm --column layout.vesk staff.role
layout.vesk|rm --column layout.vesk quotas.writes
layout_crlf.vesk|set layout_crlf.vesk server.port 9
layout_crlf.vesk|set layout_crlf.vesk server.tls on
layout_crlf.vesk|set layout_crlf.vesk extra.x 1
layout_crlf.vesk|rm layout_crlf.vesk server.host
layout_crlf.vesk|set --canonical layout_crlf.vesk server.port 9
sample.vesk|set sample.vesk port 8081
sample.vesk|rm sample.vesk features
one_column.vesk|set --row one_column.vesk t.r1 y
one_column.vesk|set --row one_column.vesk t.r2 '"z w"'
one_column.vesk|set --row one_column.vesk t.r1 'y z'
CASES

# Rewriting in place. Prints what each case left: exit status, messages,
# the files' bytes compared with the originals, and stray files.
inplace() {
    label=$1
    shift
    echo "== $label"
    "$@" 2>&1
    echo "[exit $?]"
}
same() { cmp -s "$1" "$2" && echo "$1: unchanged" || echo "$1: rewritten"; }
leftovers() { ls -A "$1" | grep -v -e '\.vesk$' -e '\.json$' || true; }
{
    mkdir rw && cp sample.vesk bad.vesk canonical.vesk crlf.vesk rw/
    chmod 640 rw/sample.vesk
    touch -d '2001-01-01 00:00' rw/canonical.vesk
    inplace "one bad file among good ones" "$vesk" format -w -q rw/sample.vesk rw/bad.vesk rw/canonical.vesk rw/crlf.vesk
    same rw/sample.vesk sample.vesk
    same rw/bad.vesk bad.vesk
    same rw/canonical.vesk canonical.vesk
    echo "canonical file's time: $(date -u -r rw/canonical.vesk +%Y)"
    echo "permissions kept: $(stat -c %a rw/sample.vesk)"
    "$vesk" format -q --check rw/sample.vesk rw/crlf.vesk && echo "rewritten files are canonical"
    head -c 20 rw/crlf.vesk | od -An -c | tr -s ' ' | head -1
    leftovers rw

    mkdir ro && cp sample.vesk ro/
    # Root ignores permission bits, so as root the folder is made read-only
    # by a read-only bind mount in a namespace of its own; the reason given
    # then differs ("Read-only file system"), so it is left out here.
    if [ "$(id -u)" -ne 0 ]; then
        chmod 555 ro
        run_ro() { "$vesk" format -w -q ro/sample.vesk; }
    else
        run_ro() {
            unshare -m sh -c 'mount --bind ro ro && mount -o remount,ro,bind ro && "$1" format -w -q ro/sample.vesk' sh "$vesk"
        }
    fi
    inplace "read-only folder" run_ro | sed 's/beside it: .*/beside it: (reason)/'
    same ro/sample.vesk sample.vesk
    leftovers ro

    mkdir big && awk 'BEGIN { for (i = 0; i < 400; i++) print "key" i "    value" }' > big/large.vesk
    cp big/large.vesk large.orig
    inplace "file size limit" sh -c "ulimit -f 4; \"$vesk\" format -w big/large.vesk"
    same big/large.vesk large.orig
    leftovers big

    mkdir links && cp sample.vesk links/target.vesk && ln -s target.vesk links/link.vesk
    inplace "through a symbolic link" "$vesk" format -w -q links/link.vesk
    [ -L links/link.vesk ] && echo "link.vesk is still a link"
    same links/target.vesk sample.vesk

    inplace "set -w keeps comments" "$vesk" set -w rw/sample.vesk upstream.primary db7.internal
    "$vesk" get rw/sample.vesk upstream.primary
    grep -c '#' rw/sample.vesk
    inplace "rm -w" "$vesk" rm -w rw/sample.vesk features
    "$vesk" get rw/sample.vesk features
    leftovers rw
} > inplace.actual 2>&1
if [ -n "$VESK_UPDATE" ]; then
    cp inplace.actual "$here/inplace.expected"
elif ! diff -u "$here/inplace.expected" inplace.actual; then
    echo "FAILED: in-place rewriting"
    failed=1
fi

# Output that cannot be written is an error; a closed pipe ends quietly.
for args in "format canonical.vesk" "json canonical.vesk" "get canonical.vesk title"; do
    # shellcheck disable=SC2086
    message=$("$vesk" $args 2>&1 >/dev/full)
    status=$?
    if [ $status -ne 1 ] || [ "$message" != "vesk: standard output: write error: No space left on device" ]; then
        echo "FAILED: vesk $args > /dev/full gave status $status and '$message'"
        failed=1
    fi
done
awk 'BEGIN { for (i = 0; i < 200000; i++) print "key" i " value" }' > pipe.vesk
message=$("$vesk" format pipe.vesk 2>&1 | head -1)
if [ "$message" != "key0 value" ]; then
    echo "FAILED: format into a closed pipe printed '$message'"
    failed=1
fi
# JSON of megabytes is written out in parts as it is made: it reads back
# as the document, and a full disk or a closed pipe stops it as above.
"$vesk" format pipe.vesk > pipe.formatted
"$vesk" json pipe.vesk > pipe.json
if ! "$vesk" from-json pipe.json | cmp -s - pipe.formatted; then
    echo "FAILED: the JSON of a large document does not read back as it"
    failed=1
fi
message=$("$vesk" json pipe.vesk 2>&1 >/dev/full)
status=$?
if [ $status -ne 1 ] || [ "$message" != "vesk: standard output: write error: No space left on device" ]; then
    echo "FAILED: vesk json of a large document > /dev/full gave status $status and '$message'"
    failed=1
fi
message=$("$vesk" json pipe.vesk 2>&1 | head -c 9)
if [ "$message" != '{"key0":"' ]; then
    echo "FAILED: json into a closed pipe printed '$message'"
    failed=1
fi

[ $failed -eq 0 ] && echo "vesk tool: every table matches"
exit $failed
