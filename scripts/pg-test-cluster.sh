#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: its own folder, a Unix socket in that folder and
# 127.0.0.1 only, trust authentication for those local connections.
#
#   pg-test-cluster.sh start DIR   creates and starts the cluster in the empty folder DIR and prints
#                                  the TVX_TEST_PG connection fragment
#   pg-test-cluster.sh stop DIR    stops it and removes DIR
#
# Run as root, the server runs as the postgres user; otherwise as the calling user.
# TVX_PG_MAX_CONNECTIONS raises the server's connection limit (default 300) for load runs.
set -euo pipefail

marker=.tvx-pg-test-cluster

pg_bindir() {
  local d
  for d in /usr/lib/postgresql/15/bin $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -rV); do
    [[ -x $d/initdb && -x $d/pg_ctl ]] && { echo "$d"; return 0; }
  done
  return 1
}

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  local dir=$1 bin port
  bin=$(pg_bindir) || { echo "PostgreSQL server binaries not found (Debian package postgresql-15)" >&2; exit 1; }
  [[ -d $dir && -z $(ls -A "$dir") ]] || { echo "$dir must be an existing empty folder" >&2; exit 1; }
  touch "$dir/$marker"
  if [[ $(id -u) -eq 0 ]]; then
    getent passwd postgres >/dev/null || { echo "the postgres user is missing" >&2; exit 1; }
    chown postgres: "$dir"
  fi
  chmod 700 "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  for port in $(shuf -i 54320-54999 -n 20); do
    port_free "$port" || continue
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      -o "-k $dir -h 127.0.0.1 -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=${TVX_PG_MAX_CONNECTIONS:-300}" \
      >/dev/null; then
      echo "Data Source=$dir;Port=$port;User ID=postgres"
      return 0
    fi
  done
  echo "PostgreSQL did not start:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
}

stop() {
  local dir=$1 bin
  [[ -f $dir/$marker ]] || { echo "$dir is not a test cluster folder; left alone" >&2; exit 1; }
  if [[ -f $dir/data/postmaster.pid ]] && bin=$(pg_bindir); then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf -- "$dir"
}

case "${1:-}" in
  start) start "${2:?folder}" ;;
  stop) stop "${2:?folder}" ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
