#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Run as root.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build git pkg-config clang-14 libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev b3sum casync curl openssl
  xvfb xauth openbox xdotool xclip x11-utils
  # every core busy, to check the window tests under load
  stress-ng
  # a real input method for the text field's test
  ibus ibus-m17n m17n-db dbus dbus-x11
  # libraries
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins libxkbcommon-dev libxkbcommon-x11-0
  libxcb1-dev libpng-dev
  libcurl4-openssl-dev libsodium-dev librust-blake3-dev nlohmann-json3-dev libicu-dev
  libcpp-httplib-dev libssl-dev ca-certificates
  # fonts for headless rendering of fallback glyphs: DejaVu Sans (Latin, Arabic, Hebrew,
  # combining marks), colour emoji and flags, Thai, and Chinese, Japanese and Korean
  fonts-dejavu-core fonts-noto-color-emoji fonts-tlwg-loma-ttf fonts-wqy-microhei
)

# Nothing to do when every package is in place already (the demo runs this each time).
installed=$(dpkg-query -W -f='${db:Status-Status}\n' "${packages[@]}" 2>/dev/null |
            grep -cx installed || true)
if [ "$installed" -eq "${#packages[@]}" ]; then exit 0; fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
