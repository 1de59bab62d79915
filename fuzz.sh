#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for the given number of
# seconds (default 10), starting from the seed corpus in fuzz/corpus/. New inputs go to a
# temporary folder; a crash leaves its input in build/<preset>/artifacts/ and fails the run.
#   ./fuzz.sh [seconds] [preset]
# The preset is fuzz (the default) or fuzz-werror (every compiler warning an error, as CI
# builds); the build goes to build/<preset>.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh fuzz

seconds="${1:-10}"
preset="${2:-fuzz}"
case "$preset" in
    fuzz | fuzz-werror) ;;
    *) echo "usage: $0 [seconds] [fuzz|fuzz-werror]" >&2; exit 2 ;;
esac
build="build/$preset"
targets=(fuzz_text fuzz_codepage fuzz_text_helpers fuzz_regex fuzz_settings fuzz_exchange fuzz_result_page fuzz_found_row)

cmake --preset "$preset" >/dev/null
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
    work="$(mktemp -d)"
    mkdir -p "fuzz/corpus/$target"
    echo "== $target (${seconds}s)"
    max_len=65536
    # A regular expression over a long subject is slow by nature; short inputs explore more.
    [ "$target" = fuzz_regex ] && max_len=4096
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "fuzz/corpus/$target" 2>"$build/$target.log"; then
        echo "FAILED: $target (see $build/$target.log and $build/artifacts/)"
        tail -40 "$build/$target.log"
        status=1
    else
        grep -E "^(#[0-9]+.*DONE|Done)" "$build/$target.log" | tail -1 || true
    fi
    rm -rf "$work"
done
exit $status
