# Sourced by scripts/test.sh: starts a throwaway CUPS server with a PDF queue "PDF" as the default printer
# for the printing tests, and stops it (by its process id) when the calling shell exits. Exports
# FOLIO_CUPS_OUT, the folder the PDF queue writes its files to; the printing tests run only when it is set.

folio_cups_start() {
    if [ ! -x /usr/sbin/cupsd ] || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
        echo "cups-start: cups or printer-driver-cups-pdf is not installed; the printing tests will be skipped" >&2
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "cups-start: the CUPS server needs root; the printing tests will be skipped" >&2
        return 0
    fi
    local out
    out="$(mktemp -d /tmp/folio-cups.XXXXXX)"
    chmod 1777 "$out"
    # The PDF queue writes into our folder, one file per job, named after the job's title.
    if [ -f /etc/cups/cups-pdf.conf ]; then
        sed -i -E "s|^#?Out .*|Out $out|" /etc/cups/cups-pdf.conf
    fi
    /usr/sbin/cupsd -f >"$out.log" 2>&1 &
    FOLIO_CUPS_PID=$!
    local tries=0
    until lpstat -r >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ] || ! kill -0 "$FOLIO_CUPS_PID" 2>/dev/null; then
            echo "cups-start: the CUPS server did not start:" >&2
            cat "$out.log" >&2
            folio_cups_stop
            return 1
        fi
        sleep 0.2
    done
    # A server that has just started sometimes drops the first administrative connection ("Bad file
    # descriptor"): try again for a few seconds before giving up.
    tries=0
    until lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd; do
        tries=$((tries + 1))
        if [ "$tries" -gt 10 ]; then
            echo "cups-start: the PDF queue could not be added:" >&2
            cat "$out.log" >&2
            folio_cups_stop
            return 1
        fi
        sleep 0.5
    done
    # Without the cairo renderer the PDF's text cannot be extracted again.
    lpadmin -p PDF -o pdftops-renderer-default=pdftocairo
    lpadmin -d PDF
    FOLIO_CUPS_DIR="$out"
    export FOLIO_CUPS_OUT="$out"
    echo "cups-start: CUPS with the default queue PDF writing to $out" >&2
}

folio_cups_stop() {
    if [ -n "${FOLIO_CUPS_PID:-}" ]; then
        kill "$FOLIO_CUPS_PID" 2>/dev/null || true
        wait "$FOLIO_CUPS_PID" 2>/dev/null || true
        FOLIO_CUPS_PID=""
    fi
    if [ -n "${FOLIO_CUPS_DIR:-}" ]; then
        rm -rf "$FOLIO_CUPS_DIR" "$FOLIO_CUPS_DIR.log"
        FOLIO_CUPS_DIR=""
    fi
}

# Keep whatever the caller already runs at exit (the PostgreSQL server's stop).
folio_cups_previous_trap="$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")"
trap "folio_cups_stop; ${folio_cups_previous_trap}" EXIT
folio_cups_start
