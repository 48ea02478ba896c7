#!/usr/bin/env bash
# Builds Tarvex, creates the demo site under ./site on first use (later runs bring its schema up
# to date), installs the program into site/PELORIN.APP and starts it there.
#
# TVX_SITE=DIR      the site folder (default ./site); a folder holding a site is used as it is.
# TVX_PG="Data Source=HOST;Port=N;Server Database=DB;User ID=USER"
#                   the site's PostgreSQL server: the folder is this workstation's of the server's
#                   site. A site in use there (it has users) is joined as it is; a new one becomes
#                   the demo site. A password comes from PGPASSWORD or ~/.pgpass (or PGPASSFILE's
#                   file), never from here; without one tvx-site stops and says where it looked.
#                   Each run brings the site's files (JailConfig.Ini, PELORIN.APP/REPORTS ...) from
#                   the server into the folder (tvx-site create or upgrade).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/deps.sh
source "$root/scripts/deps.sh"
build="${TVX_BUILD_DIR:-$root/build}"
site="${TVX_SITE:-$root/site}"
pg="${TVX_PG:-}"

tvx_ensure_packages "${TVX_PACKAGES[@]}"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)" --target tarvex tvx-site

if [[ -n $pg ]]; then
  users="$("$build/tvx-site" user list --site "$site" --pg "$pg")"
  if [[ -n $users ]]; then
    # A site in use: this workstation's folder of it, made or brought up to date; a folder of
    # another site is refused.
    "$build/tvx-site" create --site "$site" --pg "$pg"
  else
    # A new site on the server (or one whose first run was cut short) becomes the demo site, as
    # below.
    "$build/tvx-site" create --site "$site" --pg "$pg" --demo-codes --admin-user "${TVX_ADMIN_USER:-ADMIN}"
    "$build/tvx-site" demo --site "$site" --current 400 --released 3000 --if-empty
  fi
elif [[ -f $site/Pelorin.Cfg/Pelorin.ini ]]; then
  "$build/tvx-site" upgrade --site "$site"
else
  # The first user: TVX_ADMIN_USER (default ADMIN) with the password of TVX_ADMIN_PASSWORD, or
  # the one typed when tvx-site asks for it.
  "$build/tvx-site" create --site "$site" --demo-codes --admin-user "${TVX_ADMIN_USER:-ADMIN}"
  # A jail that looks lived in: 400 inmates in custody and 3,000 released bookings.
  "$build/tvx-site" demo --site "$site" --current 400 --released 3000
fi
install -m 755 "$build/tarvex" "$site/PELORIN.APP/tarvex"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No display: start this from a desktop session (or: xvfb-run bash scripts/run.sh)." >&2
  exit 1
fi
exec "$site/PELORIN.APP/tarvex" "$@"
