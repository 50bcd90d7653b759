#!/bin/bash
# TCP conversations written by the vexal program and by Scapy, in one run:
# each conversation a handshake, a 1 KB request, a 64 KB response and a
# shutdown. Prints frames per second of both, their ratio, and the program's
# time against a plain sequential write of the same number of bytes.
#
# Usage: bench/tcp_vs_scapy.sh [build directory]   (default: build)
# Environment: CONVERSATIONS (default 2000) for both writers.
set -euo pipefail

build=${1:-build}
conversations=${CONVERSATIONS:-2000}
vexal="$build/app/vexal"
python=/usr/bin/python3

if [ ! -x "$vexal" ]; then
    echo "no program at $vexal" >&2
    exit 1
fi
if ! "$python" -c 'import scapy' 2>/dev/null; then
    echo "Scapy is missing (Debian package python3-scapy)" >&2
    exit 1
fi
source "$(dirname "$0")/build_type.sh"
print_build_type "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 1024 /dev/urandom >"$work/request"
head -c 65536 /dev/urandom >"$work/response"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
calc() { awk "BEGIN { print $1 }"; }

# Frames of a classic pcap file: walk the record headers.
count_frames() {
    "$python" - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
big = data[:4] == b'\xa1\xb2\xc3\xd4'
fmt = '>IIII' if big else '<IIII'
at, frames = 24, 0
while at + 16 <= len(data):
    at += 16 + struct.unpack_from(fmt, data, at)[2]
    frames += 1
print(frames)
PY
}

cat >"$work/script.json" <<JSON
{
  "client": "192.0.2.1",
  "server": "198.51.100.2:80",
  "sequence": [
    ["for.session", [0, $conversations], "", [
      ["tcp.send", "file.raw", "$work/request"],
      ["tcp.recv", "file.raw", "$work/response"],
      ["tcp.shutdown"]
    ]]
  ]
}
JSON

cat >"$work/scapy_conversations.py" <<'PY'
import sys
from scapy.layers.l2 import Ether
from scapy.layers.inet import IP, TCP
from scapy.utils import PcapWriter

count, out = int(sys.argv[1]), sys.argv[2]
request = open(sys.argv[3], 'rb').read()
response = open(sys.argv[4], 'rb').read()
writer = PcapWriter(out, linktype=1, sync=False)
client_mac, server_mac = '02:00:00:00:00:01', '02:00:00:00:00:02'
options = [('MSS', 1460), ('NOP', None), ('WScale', 8), ('NOP', None), ('NOP', None), ('SAckOK', b'')]
frames = 0

def emit(packet):
    global frames
    writer.write(packet)
    frames += 1

for i in range(count):
    port = 10000 + i % 50000
    to_server = Ether(src=client_mac, dst=server_mac) / IP(src='192.0.2.1', dst='198.51.100.2', flags='DF', ttl=64)
    to_client = Ether(src=server_mac, dst=client_mac) / IP(src='198.51.100.2', dst='192.0.2.1', flags='DF', ttl=64)
    cseq, sseq = (i * 7919) & 0xFFFFFFFF, (i * 104729) & 0xFFFFFFFF
    emit(to_server / TCP(sport=port, dport=80, flags='S', seq=cseq, window=8192, options=options))
    emit(to_client / TCP(sport=80, dport=port, flags='SA', seq=sseq, ack=cseq + 1, window=8192, options=options))
    cseq += 1
    sseq += 1
    emit(to_server / TCP(sport=port, dport=80, flags='A', seq=cseq, ack=sseq, window=8192))

    def data(from_client, payload):
        global cseq, sseq
        for start in range(0, len(payload), 4096):
            chunk = payload[start:start + 4096]
            for at in range(0, len(chunk), 1460):
                piece = chunk[at:at + 1460]
                if from_client:
                    emit(to_server / TCP(sport=port, dport=80, flags='PA', seq=cseq, ack=sseq, window=8192) / piece)
                    cseq += len(piece)
                    emit(to_client / TCP(sport=80, dport=port, flags='A', seq=sseq, ack=cseq, window=8192))
                else:
                    emit(to_client / TCP(sport=80, dport=port, flags='PA', seq=sseq, ack=cseq, window=8192) / piece)
                    sseq += len(piece)
                    emit(to_server / TCP(sport=port, dport=80, flags='A', seq=cseq, ack=sseq, window=8192))

    data(True, request)
    data(False, response)
    emit(to_server / TCP(sport=port, dport=80, flags='FA', seq=cseq, ack=sseq, window=8192))
    emit(to_client / TCP(sport=80, dport=port, flags='A', seq=sseq, ack=cseq + 1, window=8192))
    emit(to_client / TCP(sport=80, dport=port, flags='FA', seq=sseq, ack=cseq + 1, window=8192))
    emit(to_server / TCP(sport=port, dport=80, flags='A', seq=cseq + 1, ack=sseq + 1, window=8192))
writer.close()
print(frames)
PY

# vexal: the whole program, start-up included.
start=$(now)
"$vexal" --in.file "$work/script.json" --out.file "$work/vexal.pcap"
end=$(now)
vexal_seconds=$(elapsed "$start" "$end")
vexal_frames=$(count_frames "$work/vexal.pcap")
vexal_bytes=$(stat -c %s "$work/vexal.pcap")

# A plain sequential write of as many bytes, from memory to the same disk.
start=$(now)
head -c "$vexal_bytes" /dev/zero >"$work/plain.bin"
end=$(now)
plain_seconds=$(elapsed "$start" "$end")

start=$(now)
scapy_frames=$("$python" "$work/scapy_conversations.py" "$conversations" "$work/scapy.pcap" "$work/request" "$work/response")
end=$(now)
scapy_seconds=$(elapsed "$start" "$end")

printf 'conversations:        %d\n' "$conversations"
printf 'vexal:                %d frames, %d bytes in %.3f s = %.0f frames/s\n' "$vexal_frames" "$vexal_bytes" \
    "$vexal_seconds" "$(calc "$vexal_frames / $vexal_seconds")"
printf 'scapy:                %d frames in %.3f s = %.0f frames/s\n' "$scapy_frames" "$scapy_seconds" \
    "$(calc "$scapy_frames / $scapy_seconds")"
printf 'vexal / scapy:        %.1fx frames/s\n' \
    "$(calc "($vexal_frames / $vexal_seconds) / ($scapy_frames / $scapy_seconds)")"
printf 'plain write:          %d bytes in %.3f s\n' "$vexal_bytes" "$plain_seconds"
printf 'vexal / plain write:  %.2fx time\n' "$(calc "$vexal_seconds / $plain_seconds")"
