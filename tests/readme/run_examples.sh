#!/bin/sh
# Compiles and runs every code block of the README marked as an example
# (its fence reads "```LANG example") against the build, from the source
# folder, so a broken example fails the tests. Each must exit 0.
#
#   run_examples.sh native   SOURCE LIBDIR VESK CC CXX   C, C++ and shell examples
#   run_examples.sh bindings SOURCE LIBDIR              Python and C# examples
#
# LIBDIR holds the built libvesk_ffi.so; VESK is the built tool. The shell
# examples run in a scratch folder holding service.vesk (the sample
# document in canonical form) and conf/, with the tool first on PATH. Fails
# when it finds no example of its kind.
mode=$1
src=$(cd "$2" && pwd)
build=$(cd "$3" && pwd)
vesk=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v dir="$work" '
    /^```[a-z]+ example$/ { n++; file = sprintf("%s/%02d.%s", dir, n, substr($1, 4)); inside = 1; next }
    inside && /^```$/ { inside = 0; close(file); next }
    inside { print > file }
' "$src/README.md"

case $mode in
    native) kinds="c cpp sh" ;;
    bindings) kinds="python csharp" ;;
    *) echo "usage: run_examples.sh native|bindings SOURCE LIBDIR [VESK CC CXX]" >&2; exit 2 ;;
esac

run() {
    example=$1
    shift
    if ! output=$("$@" 2>&1); then
        echo "FAILED: README example $(basename "$example"):"
        echo "$output"
        failed=1
        return
    fi
    ran=$((ran + 1))
}

ran=0
failed=0
for kind in $kinds; do
    for example in "$work"/*."$kind"; do
        [ -e "$example" ] || continue
        base=${example%.*}
        case $kind in
            c) run "$example" sh -c 'cd "$1" && "$2" -std=c99 -Wall -Wextra -Werror -I"$1/include" -x c "$3" \
                   -L"$4" -lvesk_ffi -Wl,-rpath,"$4" -o "$5" && "$5"' sh "$src" "$5" "$example" "$build" "$base" ;;
            cpp) run "$example" sh -c 'cd "$1" && "$2" -std=c++17 -Wall -Wextra -Werror -I"$1/include" -x c++ "$3" \
                   -L"$4" -lvesk_ffi -Wl,-rpath,"$4" -o "$5" && "$5"' sh "$src" "$6" "$example" "$build" "$base" ;;
            sh)
                scratch=$work/scratch
                mkdir -p "$scratch/conf"
                "$vesk" format -q "$src/examples/sample.vesk" > "$scratch/service.vesk"
                cp "$scratch/service.vesk" "$scratch/conf/app.vesk"
                run "$example" sh -c 'cd "$1" && PATH="$2:$PATH" sh -e "$3"' sh "$scratch" "$(dirname "$vesk")" "$example" ;;
            python) run "$example" sh -c 'cd "$1" && PYTHONPATH="$1/bindings/python" VESK_LIBRARY="$2/libvesk_ffi.so" \
                   python3 "$3"' sh "$src" "$build" "$example" ;;
            csharp) run "$example" sh -c 'cd "$1" && mcs -nologo -target:library -out:"$2/Vesk.dll" "$1"/bindings/dotnet/Vesk/*.cs \
                   && mcs -nologo -r:"$2/Vesk.dll" -out:"$2/example.exe" "$3" \
                   && LD_LIBRARY_PATH="$4" mono "$2/example.exe"' sh "$src" "$work" "$example" "$build" ;;
        esac
    done
done
if [ $ran -eq 0 ] && [ $failed -eq 0 ]; then
    echo "FAILED: no README example of kinds: $kinds"
    exit 1
fi
[ $failed -eq 0 ] && echo "$ran README examples ran ($kinds)"
exit $failed
