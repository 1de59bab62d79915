#!/usr/bin/env bash
# Checks the #include lines of the program's sources against the layers of its folders.
# Fails, one line per offending include (file:line: header: why), when
#   - a file includes a header of a higher layer than its own folder's;
#   - two folders include each other (directly, either way round, at any layer);
#   - a file outside a qt/ folder includes a Qt header (<Q...>).
# Includes of a file's own folder and of headers outside the program's folders are not
# checked. A source file in a folder that is neither in the table nor in UNCHECKED fails
# too, so that a new or renamed folder cannot slip past the check.
#   scripts/check_layers.sh [ROOT]      ROOT defaults to the repository
set -euo pipefail

# The layers: folder (relative to the root) and its layer. A file belongs to the longest
# folder here that holds it, so a sub-folder (window/qt/) has its folder's layer unless it
# is listed itself. A folder may include headers of its own layer or of lower ones.
LAYERS='
base        0
regex       1
web         1
results     2
settings    2
window      3
core        4
search      5
linkcheck   5
commands    5
app         6
'
# Folders whose files may include anything: tests, benchmarks, fuzz targets, tools.
UNCHECKED='tests bench fuzz tools'

root="${1:-$(dirname "$0")/..}"
cd "$root"

# Every C++ source and header below the root, leaving out hidden and build folders.
mapfile -t files < <(find . \( -name '.?*' -o -path './build*' -o -path './*-build*' \) -prune -o \
    -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
    echo "check_layers: no sources under $PWD" >&2
    exit 1
fi

offences="$(
    {
        # Every file, so that a file with no include still has its folder checked.
        printf 'F:%s\n' "${files[@]}"
        grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${files[@]}" | sed 's/^/I:/' || true
    } | awk -v layers="$LAYERS" -v unchecked="$UNCHECKED" '
        function folder_of(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
        # The layer of a path: that of the longest table folder holding it, -1 for none.
        function layer_of(path,    best, n, prefix) {
            best = -1; n = -1
            for (prefix in layer)
                if (index(path, prefix "/") == 1 && length(prefix) > n) { n = length(prefix); best = layer[prefix] }
            return best
        }
        function top_of(path) { sub(/\/.*$/, "", path); return path }
        BEGIN {
            count = split(layers, word, /[ \t\n]+/)
            for (i = 1; i < count; i++) if (word[i] != "") { layer[word[i]] = word[i + 1]; i++ }
            count = split(unchecked, word, /[ \t\n]+/)
            for (i = 1; i <= count; i++) if (word[i] != "") skip[word[i]] = 1
        }
        {
            # F:file or I:file:line:text
            kind = substr($0, 1, 1); rest = substr($0, 3)
            if (kind == "F") { file = rest; line = 0 }
            else {
                file = substr(rest, 1, index(rest, ":") - 1); rest = substr(rest, length(file) + 2)
                line = substr(rest, 1, index(rest, ":") - 1); text = substr(rest, length(line) + 2)
            }
            if (top_of(file) in skip) next
            own = layer_of(file)
            dir = folder_of(file)
            if (own < 0) {
                if (!(dir in reported)) printf "%s/: folder not in the layer table\n", dir
                reported[dir] = 1
                next
            }
            if (line == 0) next
            if (match(text, /<[^>]*>/)) {
                header = substr(text, RSTART + 1, RLENGTH - 2)
                if (header ~ /^Q/ && ("/" dir "/") !~ /\/qt\//)
                    printf "%s:%s: <%s>: Qt header outside a qt/ folder\n", file, line, header
                next
            }
            if (!match(text, /"[^"]*"/)) next
            header = substr(text, RSTART + 1, RLENGTH - 2)
            theirs = layer_of(header)
            target = folder_of(header)
            if (theirs < 0 || target == dir) next
            if (theirs > own)
                printf "%s:%s: \"%s\": layer %d header included from layer %d\n", file, line, header, theirs, own
            edge = dir SUBSEP target
            uses[edge] = uses[edge] file ":" line ":" header "\n"
            from[edge] = dir; to[edge] = target
        }
        END {
            for (edge in uses) {
                back = to[edge] SUBSEP from[edge]
                if (!(back in uses)) continue
                n = split(uses[edge], use, "\n")
                for (i = 1; i < n; i++) {
                    split(use[i], part, ":")
                    printf "%s:%s: \"%s\": %s/ and %s/ include each other\n", part[1], part[2], part[3], from[edge], to[edge]
                }
            }
        }' | LC_ALL=C sort -t: -k1,1 -k2,2n
)"

if [ -n "$offences" ]; then
    printf '%s\n' "$offences"
    echo "check_layers: $(printf '%s\n' "$offences" | wc -l) offence(s)" >&2
    exit 1
fi
echo "Layers: ${#files[@]} files clean."
