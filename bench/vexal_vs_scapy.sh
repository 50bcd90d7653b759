#!/usr/bin/env bash
# Writes the same workload with vexal and with Scapy and compares their
# speed: 2,000 UDP exchanges (request and answer) and 2,000 DNS query and
# response pairs, 8,000 frames each, into a pcap file. Both sides must write
# the same UDP payload bytes, frame by frame, or no ratio is printed.
#   bench/vexal_vs_scapy.sh [path/to/vexal]
set -euo pipefail
cd "$(dirname "$0")/.."

vexal=${1:-build/app/vexal}
python=/usr/bin/python3
[[ -x "$vexal" ]] || { echo "no vexal program at $vexal (build it first: tools/setup)" >&2; exit 1; }
"$python" -c 'import scapy' 2>/dev/null || { echo "Scapy is missing: apt-get install python3-scapy" >&2; exit 1; }
source bench/build_type.sh
print_build_type "$(dirname "$(dirname "$vexal")")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=2000
frames=$((count * 4))

cat > "$work/workload.json" <<JSON
{
  "client": "10.0.0.1:40000",
  "server": "10.0.0.2:53",
  "sequence": [
    ["for", [0, $count], "i", [
      ["udp.send", "request \$i"],
      ["udp.recv", "answer \$i"],
      ["dns.q.a", "host\${i}.example.org", "192.0.2.1"]
    ]]
  ]
}
JSON

cat > "$work/workload.py" <<'PY'
import sys
from scapy.all import Ether, IP, UDP, DNS, DNSQR, DNSRR, Raw, PcapWriter

count, path = int(sys.argv[1]), sys.argv[2]
cmac, smac = "02:00:00:00:00:01", "02:00:00:00:00:02"
writer = PcapWriter(path, linktype=1, sync=False)
for i in range(count):
    to_server = Ether(src=cmac, dst=smac) / IP(src="10.0.0.1", dst="10.0.0.2")
    to_client = Ether(src=smac, dst=cmac) / IP(src="10.0.0.2", dst="10.0.0.1")
    writer.write(to_server / UDP(sport=40000, dport=53) / Raw(b"request %d" % i))
    writer.write(to_client / UDP(sport=53, dport=40000) / Raw(b"answer %d" % i))
    name = "host%d.example.org" % i
    ident = (i + 1) & 0xFFFF
    # As vexal writes them: no recursion asked for, and the answer's name a
    # pointer to the question's (offset 12); Scapy's own compress() would
    # make the same bytes some ten times slower.
    writer.write(to_server / UDP(sport=40000, dport=53) / DNS(id=ident, rd=0, qd=DNSQR(qname=name, qtype="A")))
    writer.write(to_client / UDP(sport=53, dport=40000) /
                 DNS(id=ident, qr=1, aa=1, rd=0, qd=DNSQR(qname=name, qtype="A"),
                     an=DNSRR(rrname=b"\xc0\x0c", type="A", ttl=3600, rdata="192.0.2.1")))
writer.close()
PY

cat > "$work/same_payloads.py" <<'PY'
import sys
from scapy.all import UDP, rdpcap

def payloads(path):
    return [bytes(frame[UDP].payload) for frame in rdpcap(path)]

ours, theirs = payloads(sys.argv[1]), payloads(sys.argv[2])
if len(ours) != len(theirs):
    sys.exit("vexal wrote %d frames, scapy %d" % (len(ours), len(theirs)))
for number, (a, b) in enumerate(zip(ours, theirs), 1):
    if a != b:
        sys.exit("frame %d differs:\n  vexal %s\n  scapy %s" % (number, a.hex(), b.hex()))
print("both wrote the same %d UDP payloads" % len(ours))
PY

now() { date +%s%N; }

start=$(now)
"$vexal" --in.file "$work/workload.json" --out.file "$work/vexal.pcap"
vexal_ns=$(($(now) - start))

start=$(now)
"$python" "$work/workload.py" "$count" "$work/scapy.pcap"
scapy_ns=$(($(now) - start))

if command -v capinfos >/dev/null; then
  for f in vexal scapy; do
    echo "$f: $(capinfos -c -M "$work/$f.pcap" | awk -F: '/Number of packets/ {gsub(/ /, "", $2); print $2}') frames written"
  done
fi
# A ratio between different workloads would mean nothing.
"$python" "$work/same_payloads.py" "$work/vexal.pcap" "$work/scapy.pcap" || {
  echo "the two sides wrote different frames; no ratio" >&2
  exit 1
}
awk -v f="$frames" -v v="$vexal_ns" -v s="$scapy_ns" 'BEGIN {
  v /= 1e9; s /= 1e9
  printf "vexal: %8.3f s  %12.0f frames/s\n", v, f / v
  printf "scapy: %8.3f s  %12.0f frames/s\n", s, f / s
  printf "ratio (vexal frames/s over scapy frames/s): %.1f\n", s / v
}'
