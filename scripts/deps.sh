# shellcheck shell=bash disable=SC2034
# Debian 12 packages that building, testing and running Tarvex need, and a helper that installs
# the missing ones. Sourced by test.sh, run.sh and .ci/run.

# Build and test (the test suite is part of every build). ccache and lld only make builds faster.
# qt6-multimedia-dev: the recorder and the camera window; libsane-dev: scanners (its runtime,
# libsane1, carries the test backend the tests scan from).
# fonts-liberation2: the families of Arial's, Times New Roman's and Courier New's metrics that
# reports print in (the program loads them from their files).
TVX_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-serialport-dev
  qt6-multimedia-dev libsane-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev
  libsodium-dev
  libcurl4-openssl-dev zlib1g-dev libminizip-dev
  libhunspell-dev hunspell-en-us
  libzint-dev libxlsxwriter-dev
  fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Tests on PostgreSQL (a throwaway cluster) and GUI checks under a virtual display; eatmydata
# spares the tests the disk's flushes.
TVX_TEST_PACKAGES=(postgresql-15 xvfb xauth poppler-utils eatmydata)

tvx_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

# Installs the missing packages among "$@" when running as root; otherwise names them and fails.
tvx_ensure_packages() {
  local missing
  mapfile -t missing < <(tvx_missing_packages "$@")
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "(or run this command as root, and it installs them itself)" >&2
    return 1
  fi
}

# Run by itself (bash scripts/deps.sh), it names the packages: the README keeps no list of its own.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  echo "build: ${TVX_PACKAGES[*]}"
  echo "tests, in addition: ${TVX_TEST_PACKAGES[*]}"
fi
