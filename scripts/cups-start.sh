# Sourced by scripts/test.sh (or by hand: `source scripts/cups-start.sh`): starts a throwaway CUPS server
# of our own for the printing tests and stops it, by its process id, when the calling shell exits.
#
# The server runs entirely from a temporary folder: its configuration, spool, cache, state, logs and
# socket live there, and no file of the system's CUPS installation is read for configuration or written.
# It has two queues, both kept by our backend tests/support/cups/folio-capture:
#   PDF      the default printer; writes each job's PDF into $FOLIO_CUPS_OUT, named after the job's title
#   Capture  a printer with trays, both-sided printing, papers, resolutions and colour; keeps each job's
#            document and the options the scheduler passed in $FOLIO_CUPS_CAPTURE (job-N.pdf, job-N.options)
# Exports CUPS_SERVER (the server's socket), FOLIO_CUPS_OUT and FOLIO_CUPS_CAPTURE; the printing tests run
# only when FOLIO_CUPS_OUT is set.

# A digest of the system's CUPS files (configuration, queues, printcap, spool and state), to show that the
# tests left them as they were.
# Missing folders and unreadable files are part of the state, not errors: the callers run under
# `set -e -o pipefail`, where a failing find or sha256sum would end the whole test run.
folio_cups_system_digest() {
    {
        find /etc/cups /etc/printcap /var/spool/cups /var/cache/cups /var/lib/cups -type f 2>/dev/null || true
    } | sort | { xargs -r sha256sum 2>/dev/null || true; } | sha256sum | cut -d' ' -f1
}

folio_cups_start() {
    local here
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    if [ ! -x /usr/sbin/cupsd ] || [ ! -x /usr/lib/cups/filter/pdftopdf ]; then
        echo "cups-start: cups or cups-filters is not installed; the printing tests will be skipped" >&2
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "cups-start: the CUPS server needs root; the printing tests will be skipped" >&2
        return 0
    fi
    local dir
    dir="$(mktemp -d /tmp/folio-cups.XXXXXX)"
    FOLIO_CUPS_DIR="$dir"
    # The scheduler's filters run as the lp user and must reach the spool below this folder.
    chmod 755 "$dir"
    mkdir -p "$dir/conf/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/ssl" \
        "$dir/bin/backend" "$dir/pdf" "$dir/capture"
    chmod 1777 "$dir/pdf" "$dir/capture"
    # The programs: the system's filters and helpers, and our backend as the only backend.
    local d
    for d in filter cgi-bin daemon driver monitor notifier; do
        [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$dir/bin/$d"
    done
    install -m 0700 "$here/tests/support/cups/folio-capture" "$dir/bin/backend/folio-capture"

    cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/ssl
CreateSelfSignedCerts no
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice No
SystemGroup root
EOF
    cat >"$dir/conf/cupsd.conf" <<EOF
LogLevel info
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultEncryption Never
DefaultAuthType None
MultipleOperationTimeout 60
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    FOLIO_CUPS_PID=$!
    export CUPS_SERVER="$dir/cups.sock"
    local tries=0
    until lpstat -r >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ] || ! kill -0 "$FOLIO_CUPS_PID" 2>/dev/null; then
            echo "cups-start: the CUPS server did not start:" >&2
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
            folio_cups_stop
            return 1
        fi
        sleep 0.2
    done
    # A server that has just started sometimes drops the first administrative connection: try again for a
    # few seconds before giving up.
    tries=0
    until lpadmin -p PDF -E -v "folio-capture:$dir/pdf?pdf" -P "$here/tests/support/cups/pdf.ppd" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 10 ]; then
            echo "cups-start: the PDF queue could not be added:" >&2
            cat "$dir/log/error_log" >&2
            folio_cups_stop
            return 1
        fi
        sleep 0.5
    done
    if ! lpadmin -p Capture -E -v "folio-capture:$dir/capture" -P "$here/tests/support/cups/capture.ppd" ||
        ! lpadmin -d PDF; then
        echo "cups-start: the capture queue could not be added:" >&2
        cat "$dir/log/error_log" >&2
        folio_cups_stop
        return 1
    fi
    export FOLIO_CUPS_OUT="$dir/pdf" FOLIO_CUPS_CAPTURE="$dir/capture"
    echo "cups-start: CUPS on $CUPS_SERVER with the queues PDF (default, into $FOLIO_CUPS_OUT) and Capture (into $FOLIO_CUPS_CAPTURE)" >&2
}

folio_cups_stop() {
    if [ -n "${FOLIO_CUPS_PID:-}" ]; then
        kill "$FOLIO_CUPS_PID" 2>/dev/null || true
        wait "$FOLIO_CUPS_PID" 2>/dev/null || true
        FOLIO_CUPS_PID=""
    fi
    if [ -n "${FOLIO_CUPS_DIR:-}" ]; then
        rm -rf "$FOLIO_CUPS_DIR"
        FOLIO_CUPS_DIR=""
    fi
}

FOLIO_CUPS_SYSTEM_DIGEST="$(folio_cups_system_digest)"
# Keep whatever the caller already runs at exit (the PostgreSQL server's stop).
folio_cups_previous_trap="$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")"
trap "folio_cups_stop; ${folio_cups_previous_trap}" EXIT
folio_cups_start
