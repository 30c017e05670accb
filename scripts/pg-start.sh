# Sourced by scripts/test.sh: starts a throwaway PostgreSQL server on loopback for the SQL tests and stops
# it when the calling shell exits. Exports FOLIO_PG_HOST, FOLIO_PG_PORT, FOLIO_PG_USER and FOLIO_PG_DB; the
# PostgreSQL test runs only when they are set. The server refuses to run as root, so as root it runs as the
# postgres user.

folio_pg_start() {
    local bindir=""
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/initdb" ] && bindir="$d"
    done
    if [ -z "$bindir" ]; then
        echo "pg-start: PostgreSQL is not installed; the PostgreSQL test will be skipped" >&2
        return 0
    fi
    local run=()
    if [ "$(id -u)" -eq 0 ]; then
        if command -v runuser >/dev/null 2>&1; then
            run=(runuser -u postgres --)
        else
            echo "pg-start: running as root without runuser; the PostgreSQL test will be skipped" >&2
            return 0
        fi
    fi
    local dir port
    dir="$(mktemp -d /tmp/folio-pg.XXXXXX)"
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
    # A free port: bound once by the kernel's choice, released, then given to the server.
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')"
    if ! "${run[@]}" "$bindir/initdb" -D "$dir/data" -U folio --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
        echo "pg-start: initdb failed:" >&2
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        return 1
    fi
    if ! "${run[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off" start >/dev/null; then
        echo "pg-start: the server did not start:" >&2
        cat "$dir/server.log" >&2
        rm -rf "$dir"
        return 1
    fi
    FOLIO_PG_DIR="$dir"
    FOLIO_PG_CTL=("${run[@]}" "$bindir/pg_ctl")
    # Keep whatever the caller already runs at exit (a print server started first is stopped there).
    local previous
    previous="$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")"
    trap "folio_pg_stop; ${previous}" EXIT
    if ! "${run[@]}" "$bindir/createdb" -h 127.0.0.1 -p "$port" -U folio folio_test; then
        echo "pg-start: createdb failed" >&2
        return 1
    fi
    export FOLIO_PG_HOST=127.0.0.1 FOLIO_PG_PORT="$port" FOLIO_PG_USER=folio FOLIO_PG_DB=folio_test
    echo "pg-start: PostgreSQL on 127.0.0.1:$port (database folio_test, user folio)" >&2
}

folio_pg_stop() {
    if [ -n "${FOLIO_PG_DIR:-}" ]; then
        "${FOLIO_PG_CTL[@]}" -D "$FOLIO_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
        rm -rf "$FOLIO_PG_DIR"
        FOLIO_PG_DIR=""
    fi
}

folio_pg_start
