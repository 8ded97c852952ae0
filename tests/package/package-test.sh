#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it, starts the
# installed window under Xvfb and checks that it started its bridge from the
# installed tree and that its guide lies where it looks, then purges it.
#   package-test.sh BUILD_DIR WORK_DIR
# Installing needs root (as on CI): exits 77 (skipped) otherwise.
set -euo pipefail
# A step that fails under set -e would otherwise end the test without a word.
trap 'echo "package test: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
build=$1
work=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "package test skipped: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' zinto 2>/dev/null | grep -q 'install ok installed'; then
  echo "package test: a zinto package is installed already; not touching it" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work"
deb=$(echo "$work"/zinto_*.deb)
[ -f "$deb" ] || { echo "no package built" >&2; exit 1; }

# lintian leaves database files in the temporary folder; they stay in ours.
mkdir -p "$work/tmp"
lintian() { TMPDIR="$work/tmp" command lintian "$@"; }
lintian --fail-on error --tag-display-limit 0 "$deb"
# Built with Debian's own hardening flags: lintian tells their absence only
# as information.
if lintian -I --tag-display-limit 0 "$deb" | grep hardening; then
  echo "package test: the programs are not built hardened" >&2
  exit 1
fi

window=
cleanup() {
  if [ -n "$window" ]; then kill "$window" 2>/dev/null || true; fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y zinto >/dev/null || true
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"

for command in ZINTOprog zinto; do
  [ "$(command -v "$command")" = "/usr/bin/$command" ] || { echo "$command is not in /usr/bin" >&2; exit 1; }
done
# The files made from the board's USB IDs, installed from the build tree:
# the Leonardo's sketch (8036) under the second vendor, and its boot loader
# (0036) under the first.
rule=/usr/lib/udev/rules.d/60-zinto-leonardo.rules
grep -qF 'SUBSYSTEM=="hidraw", ATTRS{idVendor}=="2a03", ATTRS{idProduct}=="8036", MODE="0660", GROUP="plugdev", TAG+="uaccess"' "$rule"
grep -qF 'SUBSYSTEM=="tty", ATTRS{idVendor}=="2341", ATTRS{idProduct}=="0036", MODE="0660", GROUP="plugdev", TAG+="uaccess"' "$rule"
grep -qx '    <modalias>usb:v2A03p8036d\*</modalias>' /usr/share/metainfo/org.zinto.ZINTOprog.metainfo.xml
if grep -q @ "$rule" /usr/share/metainfo/org.zinto.ZINTOprog.metainfo.xml; then
  echo "package test: a generated file kept a placeholder" >&2
  exit 1
fi

# Read the whole list first: grep -q stops at the first line, and the
# command, still writing, would die of SIGPIPE and fail the pipeline.
catalogue=$(zinto modules)
grep -qx $'analog\tSound Sensor' <<< "$catalogue"

# The window, found through its link, with a display of its own.
xvfb-run -a /usr/bin/ZINTOprog > "$work/window.log" 2>&1 &
runner=$!
exe=
# The bridge is read while it runs: one the window restarts has a new pid.
for _ in $(seq 100); do
  window=$(pgrep -P "$runner" -x ZINTOprog || true)
  if [ -n "$window" ]; then
    bridge=$(pgrep -P "$window" -x ZintoOSC | head -n 1 || true)
    if [ -n "$bridge" ]; then
      exe=$(readlink "/proc/$bridge/exe" || true)
      [ -n "$exe" ] && break
    fi
  fi
  sleep 0.2
done
[ -n "$window" ] || { echo "the window did not start" >&2; cat "$work/window.log" >&2; exit 1; }
[ -n "$exe" ] || { echo "the window started no bridge" >&2; cat "$work/window.log" >&2; exit 1; }
[ "$exe" = /usr/lib/zinto/Resources/ZintoOSC ] || { echo "the bridge runs from $exe" >&2; exit 1; }
# The guide, by the window's rule: its own folder, then ../Resources/guide.
guide="$(dirname "$(readlink "/proc/$window/exe")")/../Resources/guide/index.html"
[ -f "$guide" ] || { echo "no guide at $guide" >&2; exit 1; }
echo "window $window started bridge $exe; guide at $(realpath "$guide")"

kill "$window"
window=
wait "$runner" || true
