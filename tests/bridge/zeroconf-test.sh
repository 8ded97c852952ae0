#!/usr/bin/env bash
# The bridge's OSCQuery server announced through Avahi, with a system bus
# and an Avahi daemon of the test's own in a private network and mount
# namespace (mDNS never leaves it, the machine's /run is not touched):
#   - no daemon (not even a bus): said once, and the UDP output goes on;
#   - daemon started later: found by avahi-browse with the server's port;
#   - two bridges of one name: both found, under two names;
#   - the daemon restarted: announced again; gone: said once more;
#   - listening on this computer only: announced on the loopback alone.
# Usage: zeroconf-test.sh ZINTOOSC
set -euo pipefail

skip() { echo "SKIPPED: $*"; exit 77; }

if [ -z "${ZINTO_ZEROCONF_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "needs root for a private network namespace"
  for tool in unshare ip dbus-daemon avahi-daemon avahi-browse; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  # A chroot whose root is no mount point, or a container without the
  # right, cannot have namespaces of its own: no daemons can run apart there.
  unshare -nm --propagation private true 2>/dev/null ||
    skip "no private network and mount namespace here ($(unshare -nm --propagation private true 2>&1 | head -n 1))"
  exec unshare -nm --propagation private env ZINTO_ZEROCONF_NAMESPACE=1 "$0" "$@"
fi

bridge=$1
python=/usr/bin/python3
work=$(mktemp -d)
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f /run/avahi-daemon/pid ] && kill "$(cat /run/avahi-daemon/pid)" 2>/dev/null || true
  [ -f "$work/dbus.pid" ] && kill "$(cat "$work/dbus.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*"; for f in "$work"/*.err; do echo "--- $f"; cat "$f"; done; exit 1; }

# This namespace's own /run: the daemons' sockets and pid files stay in it.
mount -t tmpfs tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon
ip link set lo up
ip link set lo multicast on
# A second interface, where the kernel offers one: announcements for the
# network reach it, those for this computer only must not.
veth=no
if ip link add zinto0 type veth peer name zinto1 2>/dev/null; then
  ip addr add 10.77.0.1/24 dev zinto0
  ip link set zinto0 up
  ip link set zinto1 up
  veth=yes
fi

start_dbus() { dbus-daemon --system --fork --print-pid >"$work/dbus.pid"; }
start_avahi() {
  avahi-daemon --no-drop-root --no-chroot -D 2>>"$work/avahi.log"
  # Ready once it answers on the bus.
  for _ in $(seq 50); do avahi-browse -pt _oscjson._tcp >/dev/null 2>&1 && return; sleep 0.1; done
  fail "avahi-daemon did not start"
}
stop_avahi() {
  local pid; pid=$(cat /run/avahi-daemon/pid)
  kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
}

# start_bridge NAME ARGS...: the bridge in the background; its OSCQuery
# port in $work/NAME.port once it says where it serves.
start_bridge() {
  local name=$1; shift
  "$bridge" --oscquery 0 --simulate "A0=Sound Sensor" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 50); do
    if port=$(sed -n 's|^Serving OSCQuery on http://.*:\([0-9]*\)/$|\1|p' "$work/$name.out") && [ -n "$port" ]; then
      echo "$port" >"$work/$name.port"
      return
    fi
    sleep 0.1
  done
  fail "$name never said where it serves OSCQuery"
}

# Resolved _oscjson._tcp services, one "INTERFACE;NAME;ADDRESS;PORT" a line.
browse() {
  avahi-browse -rpt _oscjson._tcp 2>/dev/null | awk -F';' '$1 == "=" && $3 == "IPv4" { print $2 ";" $4 ";" $8 ";" $9 }' | sort -u
}

# wait_found PATTERN: until a resolved service line matches (extended regex).
wait_found() {
  for _ in $(seq 30); do
    browse | grep -Eq "$1" && return
    sleep 0.5
  done
  echo "services:"; browse
  fail "no service matches $1"
}

count() { grep -c "$1" "$2" || true; }

# Datagrams that reach UDP port $1 within a second.
datagrams() {
  "$python" - "$1" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.settimeout(0.2)
n, end = 0, time.time() + 1
while time.time() < end:
    try:
        s.recv(2048); n += 1
    except socket.timeout:
        pass
print(n)
PY
}

absent="no Avahi daemon runs"

echo "== no system bus, no daemon"
start_bridge first --to 127.0.0.1:9901
sleep 3   # beyond a retry or two
[ "$(count "$absent" "$work/first.err")" -eq 1 ] || fail "the missing daemon was not said exactly once"
received=$(datagrams 9901)
[ "$received" -gt 50 ] || fail "UDP output stopped without a daemon: $received datagrams in a second"

echo "== the daemons start later"
start_dbus
start_avahi
first=$(cat "$work/first.port")
wait_found "^lo;.*;127\.0\.0\.1;$first\$"

echo "== a second bridge of the same name"
start_bridge second --to 127.0.0.1:9902
second=$(cat "$work/second.port")
wait_found ";127\.0\.0\.1;$second\$"
names=$(browse | grep -E ";($first|$second)\$" | grep '^lo;' | cut -d';' -f2 | sort -u | wc -l)
[ "$names" -eq 2 ] || { browse; fail "two bridges, $names names"; }

echo "== the daemon restarts"
stop_avahi
start_avahi
wait_found "^lo;.*;$first\$"
wait_found "^lo;.*;$second\$"
[ "$(count "$absent" "$work/first.err")" -eq 1 ] || fail "a daemon that restarted was said to be missing"

echo "== the daemon goes away"
stop_avahi
sleep 4
[ "$(count "$absent" "$work/first.err")" -eq 2 ] || fail "the lost daemon was not said once more"
start_avahi
wait_found ";$first\$"

if [ "$veth" = yes ]; then
  echo "== this computer only, or the network"
  start_bridge open --to 127.0.0.1:9903 --oscquery-listen 0.0.0.0
  open=$(cat "$work/open.port")
  wait_found "^zinto0;.*;10\.77\.0\.1;$open\$"
  if browse | grep -Eq "^zinto[01];.*;$first\$"; then
    browse; fail "a server on the loopback only was announced on the network"
  fi
else
  echo "(no veth in this kernel: the network case is not tried)"
fi

[ "$(count "$absent" "$work/second.err")" -eq 1 ] || fail "the second bridge did not say the lost daemon once"
for name in first second; do
  if grep -v "$absent" "$work/$name.err" | grep -Eiq "avahi|zeroconf"; then fail "$name said more than the missing daemon"; fi
done
echo "passed"
