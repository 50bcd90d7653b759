#!/bin/bash
# Times the program on three workloads, run inline and on thread pools of 4
# and 8, and prints each pool's time beside the inline time with the ratio:
#   cpu    200 units of about 4 KB of traffic each (CPU-bound),
#   small  1,000 units of one small datagram each (CPU-bound),
#   sleep  8 units that sleep 500 ms each.
# Targets: on the CPU-bound workloads a pool takes at most 1.1x the inline
# time; on the sleeping one inline takes at least 3.5x the pool's time.
# Every capture is also compared with the inline one: the frame count
# (capinfos) and the frames and bytes each host sent (tshark) must be the
# same.
#
# Usage: bench/pool_bench.sh [build dir] [runs per figure, the best counts]
set -euo pipefail

build=${1:-build}
runs=${2:-5}
vexal=$build/app/vexal
[ -x "$vexal" ] || { echo "no program at $vexal" >&2; exit 1; }
source "$(dirname "$0")/build_type.sh"
print_build_type "$build"
work=$(mktemp -d /tmp/pool_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'EOF'
import json, sys
work = sys.argv[1]
def client(i):
    return "10.1.%d.%d:40000" % (i // 250, i % 250 + 1)
payload = "x" * 1000
cpu = [{"client": client(i), "server": "10.2.0.1:7000",
        "sequence": [["udp.send", payload], ["udp.recv", payload], ["udp.send", payload], ["udp.recv", payload]]}
       for i in range(200)]
small = [{"client": client(i), "server": "10.2.0.1:7000", "sequence": [["udp.send", "hi"]]} for i in range(1000)]
sleep = [{"client": client(i), "server": "10.2.0.1:7000", "sequence": [["sys.time.sleep", 500], ["udp.send", "z"]]}
         for i in range(8)]
for name, units in (("cpu", cpu), ("small", small), ("sleep", sleep)):
    with open("%s/%s.json" % (work, name), "w") as out:
        out.write("\n".join(json.dumps(u) for u in units))
EOF

# Best wall-clock seconds of $runs runs of the program on a script.
best_time() {
    local script=$1 capture=$2
    shift 2
    local best="" start end elapsed
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$vexal" "$@" --in.file "$script" --out.file "$capture"
        end=$(date +%s%N)
        elapsed=$(( end - start ))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# Frame count and the frames and bytes sent by each host, sorted.
capture_digest() {
    /usr/bin/capinfos -c -M "$1" | awk '/Number of packets/ { print "frames", $NF }'
    /usr/bin/tshark -r "$1" -T fields -e ip.src -e frame.len 2>/dev/null |
        awk '{ frames[$1]++; bytes[$1] += $2 } END { for (h in frames) print h, frames[h], bytes[h] }' | sort
}

status=0
printf "%-6s %9s %9s %7s %9s %7s  %s\n" workload inline pool4 ratio pool8 ratio capture
for name in cpu small sleep; do
    inline=$(best_time "$work/$name.json" "$work/$name.0.pcap")
    pool4=$(best_time "$work/$name.json" "$work/$name.4.pcap" --thread.pool 4)
    pool8=$(best_time "$work/$name.json" "$work/$name.8.pcap" --thread.pool 8)
    same=same
    for p in 4 8; do
        if ! cmp -s <(capture_digest "$work/$name.0.pcap") <(capture_digest "$work/$name.$p.pcap"); then
            same="DIFFERS (pool $p)"
            status=1
        fi
    done
    if [ "$name" = sleep ]; then
        # Speed-up: inline time over pool time, at least 3.5.
        r4=$(awk -v a="$inline" -v b="$pool4" 'BEGIN { printf "%.2f", a / b }')
        r8=$(awk -v a="$inline" -v b="$pool8" 'BEGIN { printf "%.2f", a / b }')
        ok=$(awk -v a="$r4" -v b="$r8" 'BEGIN { print (a >= 3.5 || b >= 3.5) ? "met" : "MISSED" }')
        printf "%-6s %8ss %8ss %6sx %8ss %6sx  %s  (inline/pool, target >= 3.5x: %s)\n" \
            "$name" "$inline" "$pool4" "$r4" "$pool8" "$r8" "$same" "$ok"
    else
        # Slow-down: pool time over inline time, at most 1.1.
        r4=$(awk -v a="$pool4" -v b="$inline" 'BEGIN { printf "%.2f", a / b }')
        r8=$(awk -v a="$pool8" -v b="$inline" 'BEGIN { printf "%.2f", a / b }')
        ok=$(awk -v a="$r4" -v b="$r8" 'BEGIN { print (a <= 1.1 && b <= 1.1) ? "met" : "MISSED" }')
        printf "%-6s %8ss %8ss %6sx %8ss %6sx  %s  (pool/inline, target <= 1.1x: %s)\n" \
            "$name" "$inline" "$pool4" "$r4" "$pool8" "$r8" "$same" "$ok"
    fi
    [ "$ok" = met ] || status=1
done
exit $status
