#!/usr/bin/env bash
# Reports per second of the ways to make many small reports: N reports of report 1 over 60 records (3 pages
# each) made
#   1. as N 'folio render' processes, one after another and two at a time,
#   2. by 'folio batch' with 1 and with 2 workers,
#   3. by 2 'folio worker' processes through the PostgreSQL job queue (a throwaway server, as the tests
#      start it, unless FOLIO_PG_HOST names one),
# and the ratios: batch against a process per report (goal: 10 times or more), the queue against batch
# (goal: within 80 %).
#
#   bench/batch.sh [FOLIO]      FOLIO: the program (default build-release/src/cli/folio); N=1000 by default
#   PROCESSES=0 bench/batch.sh  leaves out the process-per-report runs (the slowest part) when only batch
#                               and the queue are compared
set -euo pipefail
cd "$(dirname "$0")/.."
folio="$(realpath "${1:-build-release/src/cli/folio}")"
n="${N:-1000}"
[ -x "$folio" ] || { echo "batch.sh: build the program first: cmake --build build-release --target folio" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d /tmp/folio-bench-batch.XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 bench/make_report1.py 60 "$work/data" >/dev/null
def="$PWD/src/reports/report1.qrd"
"$folio" render "$def" --data "$work/data" -o "$work/one.qrp" 2>"$work/one.log"
echo "one report: $(cat "$work/one.log")"

now() { date +%s.%N; }
rate() { python3 -c "print('%.1f' % ($1 / ($3 - $2)))"; }
declare -A rates

# 1. A process per report.
rates[process]=0 rates[process2]=0
if [ "${PROCESSES:-1}" != 0 ]; then
  mkdir -p "$work/p1" "$work/p2"
  start=$(now)
  for i in $(seq 1 "$n"); do
    "$folio" render "$def" --data "$work/data" -o "$work/p1/r$i.qrp" 2>/dev/null
  done
  rates[process]=$(rate "$n" "$start" "$(now)")
  start=$(now)
  seq 1 "$n" | xargs -P 2 -I{} "$folio" render "$def" --data "$work/data" -o "$work/p2/r{}.qrp" 2>/dev/null
  rates[process2]=$(rate "$n" "$start" "$(now)")
fi

# 2. folio batch.
for i in $(seq 1 "$n"); do
  printf '{"definition": "%s", "data": "data", "output": "OUT/r%d.qrp"}\n' "$def" "$i"
done >"$work/jobs.template"
for w in 1 2; do
  mkdir -p "$work/b$w"
  sed "s|OUT/|b$w/|" "$work/jobs.template" >"$work/jobs-b$w.jsonl"
  start=$(now)
  "$folio" batch "$work/jobs-b$w.jsonl" --workers "$w" 2>"$work/batch$w.log"
  rates[batch$w]=$(rate "$n" "$start" "$(now)")
  tail -1 "$work/batch$w.log"
done

# 3. Two workers through the queue.
if [ -z "${FOLIO_PG_HOST:-}" ]; then
  source scripts/pg-start.sh
fi
if [ -n "${FOLIO_PG_HOST:-}" ]; then
  conn="host=$FOLIO_PG_HOST port=$FOLIO_PG_PORT user=$FOLIO_PG_USER dbname=$FOLIO_PG_DB"
  "$folio" queue init "$conn" 2>/dev/null
  "$folio" queue purge "$conn" --state all 2>/dev/null
  mkdir -p "$work/q"
  sed "s|OUT/|q/|" "$work/jobs.template" >"$work/jobs-q.jsonl"
  "$folio" queue add "$conn" "$work/jobs-q.jsonl" 2>/dev/null
  start=$(now)
  "$folio" worker --queue "$conn" --poll 1 2>"$work/w1.log" &
  w1=$!
  "$folio" worker --queue "$conn" --poll 1 2>"$work/w2.log" &
  w2=$!
  # The workers' own lines say when a job ended, so watching asks nothing of the server until they add up
  # to the run (a psql a look would start a server process each time, and take from the workers what it
  # measures); psql then makes sure. The run ends when the last job was recorded done, by the server's
  # clock (the same machine's, or one kept in step), not when the watcher happened to look.
  export PGHOST=$FOLIO_PG_HOST PGPORT=$FOLIO_PG_PORT PGUSER=$FOLIO_PG_USER PGDATABASE=$FOLIO_PG_DB
  while true; do
    ended=$(cat "$work/w1.log" "$work/w2.log" | grep -cE '^folio worker: job [0-9]+ (done|failed)' || true)
    if [ "$ended" -ge "$n" ] &&
       [ "$(psql -Atc "SELECT count(*) FROM folio_jobs WHERE state IN ('queued', 'running')")" = 0 ]; then
      break
    fi
    sleep 0.2
  done
  end=$(psql -Atc "SELECT extract(epoch FROM max(finished)) FROM folio_jobs")
  kill -TERM "$w1" "$w2"
  wait "$w1" "$w2" || true
  rates[queue]=$(rate "$n" "$start" "$end")
  "$folio" queue status "$conn" | head -4 | tr '\n' ' '
  echo
  "$folio" queue purge "$conn" --state all 2>/dev/null
else
  rates[queue]=0
fi

ratio() { python3 -c "print('%.2f' % ($1 / $2) if $2 else 'n/a')"; }
echo
echo "$n reports of report 1 (60 records, 3 pages each), reports per second:"
printf '  %-42s %8s\n' "a 'folio render' process per report" "${rates[process]}"
printf '  %-42s %8s\n' "the same, two processes at a time" "${rates[process2]}"
printf '  %-42s %8s\n' "folio batch --workers 1" "${rates[batch1]}"
printf '  %-42s %8s\n' "folio batch --workers 2" "${rates[batch2]}"
printf '  %-42s %8s\n' "2 folio workers through the queue" "${rates[queue]}"
echo "ratios:"
printf '  %-42s %8s\n' "batch 1 worker / a process per report" "$(ratio "${rates[batch1]}" "${rates[process]}")"
printf '  %-42s %8s\n' "batch 2 workers / two processes at a time" "$(ratio "${rates[batch2]}" "${rates[process2]}")"
printf '  %-42s %8s\n' "queue (2 workers) / batch 2 workers" "$(ratio "${rates[queue]}" "${rates[batch2]}")"
echo "($(nproc) cores; the machine's other load counts in every figure)"
