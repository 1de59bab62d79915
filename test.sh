#!/usr/bin/env bash
# Installs what is missing, builds with tests and runs every test.
#   ./test.sh            normal build and tests
#   ./test.sh werror     the same with every compiler warning an error (what CI builds)
#   ./test.sh asan       the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./test.sh tsan       the same under ThreadSanitizer
# The build settings are the configure presets of the same names in CMakePresets.json
# (normal is the preset "test"); each builds in build/<preset>.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh test

variant="${1:-normal}"
case "$variant" in
    normal) preset=test ;;
    werror | asan | tsan) preset="$variant" ;;
    *) echo "usage: $0 [normal|werror|asan|tsan]" >&2; exit 2 ;;
esac
dir="build/$preset"

# Any sanitizer report fails the run; suppressions cover system libraries only.
supp="$PWD/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:history_size=7:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"

cmake --preset "$preset" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 300
