#!/usr/bin/env bash
# Compiles a sketch for the Arduino Leonardo with the Arduino IDE's command
# line (verify mode, nothing is uploaded) and prints its flash and RAM use;
# fails when they are outside the goal.
#
#   arduino-verify.sh SKETCH.ino WORK_DIR [TEMPLATE...]
#
# The sketch is staged into WORK_DIR/<name>/<name>.ino, as the IDE wants a
# sketch in a folder of its name, with the firmware templates beside it: the
# files given, or else every other file of the sketch's own folder (a
# generated sketch folder). The IDE's home, preferences and build output
# stay in WORK_DIR, which is emptied first. The IDE runs with Java in
# headless mode: no display is needed, and root is fine.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 SKETCH.ino WORK_DIR [TEMPLATE...]" >&2
  exit 2
fi
ino=$(realpath "$1")
work=$(realpath -m "$2")
shift 2
name=$(basename "$ino" .ino)

if [ "$work" = / ] || [ "$work" = "$(realpath "$HOME")" ]; then
  echo "refusing to use $work as work directory" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  for file in "$(dirname "$ino")"/*; do
    if [ -f "$file" ] && [ "$file" != "$ino" ]; then
      set -- "$@" "$file"
    fi
  done
fi
rm -rf "$work"
mkdir -p "$work/home" "$work/build" "$work/$name"
cp "$ino" "$work/$name/$name.ino"
cp "$@" "$work/$name/"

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
# The sizes are the same on every machine: a sketch outside the goal fails.
if [ "$verdict" = OUTSIDE ]; then
  echo "$name: outside the footprint goal" >&2
  exit 1
fi
