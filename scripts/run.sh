#!/usr/bin/env bash
# Builds Tarvex, creates the demo site under ./site on first use (later runs bring its schema up
# to date), installs the program into site/PELORIN.APP and starts it there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/deps.sh
source "$root/scripts/deps.sh"
build="${TVX_BUILD_DIR:-$root/build}"
site="$root/site"

tvx_ensure_packages "${TVX_PACKAGES[@]}"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)" --target tarvex tvx-site

if [[ -f $site/Pelorin.Cfg/Pelorin.ini ]]; then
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
