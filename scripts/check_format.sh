#!/usr/bin/env bash
# Fails when any tracked C++ source or header is not in the repository's clang-format
# style (.clang-format), naming every file that `clang-format -i` would change.
#   scripts/check_format.sh          check
#   clang-format -i FILE...          fix a file it names
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
    echo "check_format: clang-format is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
if [ ${#files[@]} -eq 0 ]; then
    echo "check_format: no sources found" >&2
    exit 1
fi

bad=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        bad+=("$file")
    fi
done

if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "Format: ${#files[@]} files clean."
