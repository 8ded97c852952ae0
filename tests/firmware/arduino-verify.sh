#!/usr/bin/env bash
# Compiles a sketch for the Arduino Leonardo with the Arduino IDE's command
# line (verify mode, nothing is uploaded) and prints its flash and RAM use.
#
#   arduino-verify.sh SKETCH.ino WORK_DIR [TEMPLATES_DIR]
#
# The sketch and the nine firmware templates (from TEMPLATES_DIR, by default
# the sketch's own folder) are staged into WORK_DIR/<name>/<name>.ino, as the
# IDE wants a sketch in a folder of its name. The IDE's home, preferences and
# build output stay in WORK_DIR, which is emptied first. The IDE runs with
# Java in headless mode: no display is needed, and root is fine.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 SKETCH.ino WORK_DIR [TEMPLATES_DIR]" >&2
  exit 2
fi
ino=$(realpath "$1")
work=$(realpath -m "$2")
templates=$(realpath "${3:-$(dirname "$ino")}")
name=$(basename "$ino" .ino)

if [ "$work" = / ] || [ "$work" = "$(realpath "$HOME")" ]; then
  echo "refusing to use $work as work directory" >&2
  exit 2
fi
rm -rf "$work"
mkdir -p "$work/home" "$work/build" "$work/$name"
cp "$ino" "$work/$name/$name.ino"
for template in Zinto.h Zinto.cpp analog-generic.h digital-generic.h us-ranger.h \
                accelerometer.h imu-9dof.h gps.h dummy.h; do
  cp "$templates/$template" "$work/$name/"
done

# Java takes its home from the password database, not from HOME.
export HOME="$work/home"
export JAVA_TOOL_OPTIONS="-Duser.home=$work/home -Djava.awt.headless=true"
# DECIMAL_DIG: the packaged core's WString.cpp needs it, Debian 12's avr-gcc lacks it.
status=0
arduino --verify --board arduino:avr:leonardo \
  --preferences-file "$work/home/preferences.txt" \
  --pref build.path="$work/build" \
  --pref compiler.warning_level=all \
  --pref compiler.cpp.extra_flags=-DDECIMAL_DIG=17 \
  "$work/$name/$name.ino" >"$work/verify.log" 2>&1 || status=$?
cat "$work/verify.log"
if [ "$status" -ne 0 ]; then
  echo "$name: does not compile for the Leonardo (status $status)" >&2
  exit "$status"
fi

flash=$(sed -n 's/^Sketch uses \([0-9]*\) bytes.*/\1/p' "$work/verify.log")
ram=$(sed -n 's/^Global variables use \([0-9]*\) bytes.*/\1/p' "$work/verify.log")
if [ -z "$flash" ] || [ -z "$ram" ]; then
  echo "$name: the IDE reported no sizes" >&2
  exit 1
fi
# Goal: the flash the bootloader leaves, and at least 512 bytes for the stack.
verdict="within"
if [ "$flash" -gt 28672 ] || [ "$ram" -gt 2048 ]; then
  verdict="OUTSIDE"
fi
echo "FOOTPRINT $name: flash $flash of 28672 bytes, RAM (globals) $ram of 2560 bytes," \
     "$((2560 - ram)) left for the stack; $verdict the goal (flash <= 28672, globals <= 2048)"
