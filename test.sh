#!/usr/bin/env bash
# Installs what is missing, builds with tests and runs every test.
#   ./test.sh            normal build and tests
#   ./test.sh asan       the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./test.sh tsan       the same under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

variant="${1:-normal}"
case "$variant" in
    normal) dir=build/test;  flags=() ;;
    asan)   dir=build/asan;  flags=(-DTOLVANI_SANITIZE=address) ;;
    tsan)   dir=build/tsan;  flags=(-DTOLVANI_SANITIZE=thread) ;;
    *) echo "usage: $0 [normal|asan|tsan]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_BUILD_TESTS=ON "${flags[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 300
