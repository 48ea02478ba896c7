#!/usr/bin/env bash
# Builds Tarvex and runs the whole test suite (ctest), on SQLite and on PostgreSQL.
#
# PostgreSQL: the server that TVX_TEST_PG names (e.g. "Data Source=/tmp/pg;Port=5432;User
# ID=postgres"); otherwise a throwaway cluster of its own when PostgreSQL 15 is installed;
# otherwise SQLite only (under CI=true that is a failure). Missing Debian packages are installed
# when run as root and named otherwise.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/deps.sh
source "$root/scripts/deps.sh"
build="${TVX_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

tvx_ensure_packages "${TVX_PACKAGES[@]}"
if [[ $(id -u) -eq 0 ]]; then
  tvx_ensure_packages "${TVX_TEST_PACKAGES[@]}"
fi

pgdir=""
cleanup() {
  if [[ -n $pgdir ]]; then bash "$root/scripts/pg-test-cluster.sh" stop "$pgdir" || true; fi
}
trap cleanup EXIT

if [[ -z ${TVX_TEST_PG:-} ]]; then
  if [[ -x /usr/lib/postgresql/15/bin/initdb ]] || compgen -G "/usr/lib/postgresql/*/bin/initdb" >/dev/null; then
    pgdir="$(mktemp -d /tmp/tvxpg.XXXXXX)"
    TVX_TEST_PG="$(bash "$root/scripts/pg-test-cluster.sh" start "$pgdir")"
    export TVX_TEST_PG
    echo "PostgreSQL test cluster: $TVX_TEST_PG"
  elif [[ ${CI:-} == true ]]; then
    echo "CI=true: PostgreSQL is required (install postgresql-15 or set TVX_TEST_PG)" >&2
    exit 1
  else
    echo "PostgreSQL 15 is not installed (Debian package postgresql-15): data tests run on SQLite only." >&2
  fi
fi

cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$jobs"
