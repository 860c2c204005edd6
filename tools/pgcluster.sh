#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the server tests: made in a temporary folder, run by a user
# other than root (the server refuses root), reached through a local socket only, removed at stop.
#
#   tools/pgcluster.sh start    prints the libpq connection text; fails when no server can start
#   tools/pgcluster.sh stop <folder>
#   tools/pgcluster.sh down|up|restart|pause|resume <folder>
#                                the fault tests' events: the server stopped (its data kept) and
#                                started again, restarted, or its processes paused and resumed
set -uo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
  [ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }
  dir=$(mktemp -d /tmp/kelm-pg-XXXXXX) || exit 1
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
  if ! as_owner "$bin/initdb" -D "$dir/db" -U kelm --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || ! as_owner "$bin/pg_ctl" -D "$dir/db" -l "$dir/server.log" -w \
         -o "-k $dir -c listen_addresses='' -c fsync=off -c max_connections=200" start >/dev/null 2>&1 \
    || ! "$bin/psql" -h "$dir" -U kelm -d postgres -qc "CREATE DATABASE kelm" >/dev/null 2>&1; then
    cat "$dir"/*.log >&2 2>/dev/null
    as_owner "$bin/pg_ctl" -D "$dir/db" -m immediate stop >/dev/null 2>&1
    rm -rf "$dir"
    exit 1
  fi
  echo "host=$dir user=kelm dbname=kelm"
  ;;
stop)
  dir=${2:?the cluster folder}
  case "$dir" in /tmp/kelm-pg-*) ;; *) echo "not a cluster folder: $dir" >&2; exit 1 ;; esac
  as_owner "$bin/pg_ctl" -D "$dir/db" -m fast stop >/dev/null 2>&1
  rm -rf "$dir"
  ;;
down|up|restart|pause|resume)
  dir=${2:?the cluster folder}
  case "$dir" in /tmp/kelm-pg-*) ;; *) echo "not a cluster folder: $dir" >&2; exit 1 ;; esac
  case "$1" in
  down) as_owner "$bin/pg_ctl" -D "$dir/db" -m fast -w stop >/dev/null 2>&1 ;;
  up) as_owner "$bin/pg_ctl" -D "$dir/db" -l "$dir/server.log" -w \
        -o "-k $dir -c listen_addresses='' -c fsync=off -c max_connections=200" start >/dev/null 2>&1 ;;
  restart) as_owner "$bin/pg_ctl" -D "$dir/db" -l "$dir/server.log" -m fast -w \
        -o "-k $dir -c listen_addresses='' -c fsync=off -c max_connections=200" restart >/dev/null 2>&1 ;;
  pause|resume)
    main=$(head -1 "$dir/db/postmaster.pid" 2>/dev/null) || exit 1
    signal=$([ "$1" = pause ] && echo STOP || echo CONT)
    kill -s "$signal" "$main" $(pgrep -P "$main") ;;
  esac
  ;;
*)
  echo "usage: $0 start | stop <folder> | down|up|restart|pause|resume <folder>" >&2
  exit 2
  ;;
esac
