#!/usr/bin/env bash
# Installs the Debian packages this project builds, runs and tests with.
# Only what is missing is installed, so a second run is quick.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev libqt6svg6 qt6-translations-l10n libcurl4-openssl-dev libpcre2-dev libicu-dev
    libopencc-dev libopencc1.1
    libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
    ca-certificates fonts-wqy-microhei curl
    nginx-light openssl
    xvfb xauth xdotool imagemagick x11-utils metacity
    clang libclang-rt-14-dev
    dpkg-dev lintian appstream man-db scdoc bash-completion gettext
)

missing=()
for p in "${PACKAGES[@]}"; do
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
