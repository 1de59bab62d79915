#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks it as a user would
# meet it: what it holds, what it depends on, the AppStream metadata, the manual
# pages, the bash completion, and the programs run from a root it was unpacked into.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
arch="$(dpkg --print-architecture)"
deb="$work/out/tolvani_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

# What it holds.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/tolvani /usr/bin/tolvani-cli /usr/share/applications/tolvani.desktop \
    /usr/share/icons/hicolor/scalable/apps/tolvani.svg /usr/share/doc/tolvani/about.html \
    /usr/share/doc/tolvani/copyright /usr/share/doc/tolvani/changelog.gz \
    /usr/share/man/man1/tolvani.1.gz /usr/share/man/man1/tolvani-cli.1.gz \
    /usr/share/bash-completion/completions/tolvani-cli \
    /usr/share/metainfo/invalid.tolvani.tolvani.metainfo.xml; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done

# What it depends on: the libraries the programs link, found by dpkg-shlibdeps, and what
# they load by name; nothing that only builds or tests them.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for want in 'libqt6widgets6' 'libqt6core6' 'libcurl[0-9]+(-gnutls|-openssl)?' 'libpcre2-16-0' 'libicu[0-9]+' 'libopencc[0-9.]+' \
    'fonts-wqy-microhei' 'qt6-translations-l10n'; do
    grep -qE "(^|, )${want}( |,|$)" <<<"$depends" || fail "Depends lacks $want"
done
for unwanted in '-dev( |,|$)' 'gtest' 'gmock' 'benchmark' 'httplib' 'g\+\+' 'gcc-[0-9]' 'clang'; do
    if grep -qE -- "$unwanted" <<<"$depends"; then fail "Depends names $unwanted"; fi
done

# Unpacked into a throwaway root.
root="$work/root"
dpkg -x "$deb" "$root"

appstreamcli validate --no-net "$root/usr/share/metainfo/invalid.tolvani.tolvani.metainfo.xml" ||
    fail "the AppStream metadata does not validate"

for page in tolvani tolvani-cli; do
    # As man renders it (its encoding, tables, 100 columns), warnings on, as plain text.
    gzip -dc "$root/usr/share/man/man1/$page.1.gz" | groff -k -t -man -Tutf8 -ww -P-cbu -rLL=100n \
        >"$work/$page.txt" 2>"$work/$page.err" || fail "groff cannot render $page(1)"
    [ ! -s "$work/$page.err" ] || { cat "$work/$page.err" >&2; fail "groff warns about $page(1)"; }
    grep -q "^NAME" "$work/$page.txt" || fail "$page(1) has no NAME section"
done
for name in TOLVANI_SEARCH_HOST TOLVANI_CA_FILE https_proxy cookies.txt; do
    grep -q "$name" "$work/tolvani-cli.txt" || fail "tolvani-cli(1) does not mention $name"
done
for name in TOLVANI_RUN_DIR _url_.txt _导出.txt; do
    grep -q "$name" "$work/tolvani.txt" || fail "tolvani(1) does not mention $name"
done

cli="$root/usr/bin/tolvani-cli"
[ "$("$cli" --version)" = "tolvani-cli $version" ] || fail "tolvani-cli --version prints $("$cli" --version)"
"$cli" --help >"$work/help.txt" || fail "tolvani-cli --help fails"
grep -q "^Usage:" "$work/help.txt" || fail "tolvani-cli --help prints no usage"

# The completion, as bash runs it: COMPREPLY for a few command lines.
complete_line() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        compopt() { :; }  # a builtin only a completion that bash itself started may call
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _tolvani_cli tolvani-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' _ "$root/usr/share/bash-completion/completions/tolvani-cli" "$@" | sort | tr '\n' ' '
}
expect_completion() {
    local want="$1"
    shift
    local got
    got="$(complete_line "$@")"
    [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}
expect_completion "--help --version check help search " tolvani-cli ''
expect_completion "--format --help --jobs " tolvani-cli check --
expect_completion "--format " tolvani-cli search abc --f
expect_completion "json tsv " tolvani-cli search abc --format ''
expect_completion "$(seq 1 22 | sed 's/^/3,/' | sort | tr '\n' ' ')" tolvani-cli search abc --service 3,
expect_completion "2 20 21 22 " tolvani-cli search abc --service 2
echo "package checked: $(basename "$deb")"
