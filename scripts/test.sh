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

# The compiler cache serves other clones and build folders of the same sources too: paths below
# the checkout are hashed relative to it, and so is the folder that debug information names.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

ccache_counts() {
  command -v ccache >/dev/null || return 0
  ccache --print-stats 2>/dev/null |
    awk -F'\t' '$1 ~ /^(direct_cache_hit|preprocessed_cache_hit)$/ {h += $2} $1 == "cache_miss" {m = $2}
                 END {print h + 0, m + 0}'
}

# A library includes only what it links (docs/architecture.md): checked before anything is built.
python3 "$root/tools/check-layering" "$root"

started=$SECONDS
read -r hits0 misses0 < <(ccache_counts || true; echo 0 0)
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"
build_seconds=$((SECONDS - started))
read -r hits1 misses1 < <(ccache_counts || true; echo 0 0)
echo "Build time: ${build_seconds} s on ${jobs} cores (compiler cache: $((hits1 - hits0)) hits, $((misses1 - misses0)) misses)"

export QT_QPA_PLATFORM=offscreen
cd "$build"
started=$SECONDS
status=0
# No test needs what the disk's flushes give (surviving a power cut; the crash tests kill processes,
# which the files' cached pages outlive): without them the tests wait far less for the disk.
nosync=()
if command -v eatmydata >/dev/null; then nosync=(eatmydata); fi
"${nosync[@]}" ctest --output-on-failure -j "$jobs" || status=$?
test_seconds=$((SECONDS - started))

echo "Test time: ${test_seconds} s"
exit "$status"
