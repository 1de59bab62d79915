#!/usr/bin/env bash
# Installs the Debian packages the project needs, by what they are needed for. Only what
# is missing is installed, without recommended packages, so a second run is quick.
#   scripts/deps.sh [GROUP...]        default: test
# Groups:
#   build     build and run the program (run.sh)
#   test      build and run the test suite (test.sh): build, the test libraries, the local
#             servers, what the package test unpacks and checks the package with, and
#             Python, whose csv and json modules read the exports back
#   bench     the benchmarks (bench.sh): test, Google Benchmark and the curl program (a
#             baseline); the test build leaves the benchmarks out without them
#   fuzz      the fuzz targets (fuzz.sh): build, clang and its fuzzing runtime
#   package   the Debian package (package.sh): build, and lintian to check it
#   display   a virtual X display with a light window manager (openbox), for the
#             window-manager test and the screenshots (scripts/screenshot.sh)
#   ci        everything CI runs (.ci/run): all of the above and clang-format
set -euo pipefail

BUILD=(
    cmake ninja-build g++ pkg-config scdoc gettext
    qt6-base-dev libqt6svg6 qt6-translations-l10n libcurl4-openssl-dev libpcre2-dev libicu-dev
    libopencc-dev libopencc1.1 libcpp-httplib-dev ca-certificates fonts-wqy-microhei
)
TEST=(
    "${BUILD[@]}"
    libgtest-dev libgmock-dev nginx-light openssl
    dpkg-dev appstream groff-base bash-completion python3
)
BENCH=("${TEST[@]}" libbenchmark-dev curl)
FUZZ=("${BUILD[@]}" clang libclang-rt-14-dev)
PACKAGE=("${BUILD[@]}" dpkg-dev lintian)
DISPLAY_TOOLS=(xvfb xauth xdotool x11-utils imagemagick openbox)
CI=("${BENCH[@]}" "${FUZZ[@]}" "${PACKAGE[@]}" "${DISPLAY_TOOLS[@]}" clang-format)

wanted=()
for group in "${@:-test}"; do
    case "$group" in
        build) wanted+=("${BUILD[@]}") ;;
        test) wanted+=("${TEST[@]}") ;;
        bench) wanted+=("${BENCH[@]}") ;;
        fuzz) wanted+=("${FUZZ[@]}") ;;
        package) wanted+=("${PACKAGE[@]}") ;;
        display) wanted+=("${DISPLAY_TOOLS[@]}") ;;
        ci) wanted+=("${CI[@]}") ;;
        *) echo "usage: $0 [build|test|bench|fuzz|package|display|ci]..." >&2; exit 2 ;;
    esac
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
