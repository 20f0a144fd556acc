#!/bin/sh
# Runs the vesk tool on the sample document and compares what it prints, and
# its exit status, with the golden files beside this script.
vesk=$1
cd "$(dirname "$0")" || exit 1
sample=../../examples/sample.vesk
failed=0
check() {
    name=$1
    shift
    actual=$("$vesk" "$@" 2>&1; echo "exit $?")
    expected=$(cat "$name.expected")
    if [ "$actual" != "$expected" ]; then
        echo "FAILED: $name (vesk $*)"
        printf '%s\n' "$expected" > /tmp/vesk_cli_expected.$$
        printf '%s\n' "$actual" | diff /tmp/vesk_cli_expected.$$ - 
        rm -f /tmp/vesk_cli_expected.$$
        failed=1
    fi
}
check format format --indent "  " "$sample"
check get_cell get "$sample" staff.1.phone
check get_row get "$sample" quotas.pro
check get_block get --indent "  " "$sample" upstream
check get_missing get "$sample" upstream.tertiary
check sort sort --indent "  " --weight name=2 --weight port=1 "$sample"
check json json "$sample"
check check_bad check bad.vesk
check usage frobnicate
exit $failed
