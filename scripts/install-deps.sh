#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# and the udev rule for the board.
#   scripts/install-deps.sh run    what building and running ZINTOprog needs
#   scripts/install-deps.sh test   that, plus the test tools and the real peers
set -euo pipefail

run_packages=(
  g++ cmake make pkg-config
  qtbase5-dev libqt5serialport5-dev
  libhidapi-dev liblo-dev
  libboost-dev       # Asio and Beast (header-only): the bridge's OSCQuery server
  librtmidi-dev      # the bridge's MIDI port (ALSA or JACK)
  libavahi-client-dev   # the bridge announces its OSCQuery server (zeroconf)
  arduino            # the IDE's command line compiles and uploads the sketch
  xvfb xauth         # a virtual display where there is no real one
)
test_packages=(
  libgtest-dev
  liblo-tools        # oscsend / oscdump
  supercollider-language
  puredata-core
  jackd2 libjack-jackd2-dev   # MIDI test: a JACK server with the dummy driver and a recording client
  librsvg2-bin fonts-dejavu-core   # re-render the pictures from their SVG sources
  imagemagick        # `import -window root`: the window's picture under Xvfb
  simavr libsimavr-dev binutils-avr  # cycles per loop of the Leonardo firmware (avr-nm finds the marker)
  lintian dpkg-dev fakeroot file   # build (cpack -G DEB) and check the Debian package
  procps             # pgrep: the package test finds the installed window and its bridge
  python3-websockets # the OSCQuery client of the bridge's tests
  clang libclang-rt-14-dev   # the fuzz targets (fuzz/): clang with libFuzzer and the sanitizers' runtimes
  avahi-daemon avahi-utils dbus iproute2   # the zeroconf test: its own daemons in a private network namespace
  chromium           # the live page's test: a real browser, headless
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
  packages+=("${test_packages[@]}")
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Lets a user who is not root open the board: its HID device for the bridge,
# its serial port for uploads. Skipped where udev is absent (containers, CI).
# The rule is made from the board's USB IDs, as the build makes it.
if [ -d /etc/udev/rules.d ]; then
  made=$(mktemp -d)
  trap 'rm -rf "$made"' EXIT
  rule=$made/60-zinto-leonardo.rules
  cmake -DZINTO_UDEV_RULE="$rule" -P "$(dirname "$0")/../packaging/udev/rule.cmake"
  if ! cmp -s "$rule" /etc/udev/rules.d/60-zinto-leonardo.rules; then
    "${sudo[@]}" install -m 644 "$rule" /etc/udev/rules.d/
    { "${sudo[@]}" udevadm control --reload-rules && "${sudo[@]}" udevadm trigger; } 2>/dev/null || true
  fi
fi
