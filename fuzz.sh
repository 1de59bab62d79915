#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for the given number of
# seconds (default 10), starting from the seed corpus in fuzz/corpus/. New inputs go to a
# temporary folder; a crash leaves its input in build/fuzz/artifacts/ and fails the run.
#   ./fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

seconds="${1:-10}"
targets=(fuzz_text fuzz_codepage fuzz_text_helpers fuzz_regex fuzz_settings fuzz_exchange fuzz_result_page)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVANI_FUZZ=ON -DTOLVANI_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz --target "${targets[@]}"

mkdir -p build/fuzz/artifacts
status=0
for target in "${targets[@]}"; do
    work="$(mktemp -d)"
    mkdir -p "fuzz/corpus/$target"
    echo "== $target (${seconds}s)"
    max_len=65536
    # A regular expression over a long subject is slow by nature; short inputs explore more.
    [ "$target" = fuzz_regex ] && max_len=4096
    if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="build/fuzz/artifacts/$target-" \
        "$work" "fuzz/corpus/$target" 2>"build/fuzz/$target.log"; then
        echo "FAILED: $target (see build/fuzz/$target.log and build/fuzz/artifacts/)"
        tail -40 "build/fuzz/$target.log"
        status=1
    else
        grep -E "^(#[0-9]+.*DONE|Done)" "build/fuzz/$target.log" | tail -1 || true
    fi
    rm -rf "$work"
done
exit $status
