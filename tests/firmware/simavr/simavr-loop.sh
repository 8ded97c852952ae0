#!/usr/bin/env bash
# Runs a Leonardo ELF built by arduino-verify.sh in simavr and prints the
# cycles per pass of its loop and per poll of its on/off modules
# (loopcycles.c); with ECHO_US (0: none), rangers on D7 and D8 hear an echo
# that long. With LONGEST_MS it fails when a pass works longer: the clock is
# simulated, so the figure is the same on every machine.
#
#   simavr-loop.sh LOOPCYCLES ELF SECONDS LABEL [ECHO_US [LONGEST_MS]]
set -euo pipefail
if [ $# -lt 4 ] || [ $# -gt 6 ]; then
  echo "usage: $0 LOOPCYCLES ELF SECONDS LABEL [ECHO_US [LONGEST_MS]]" >&2
  exit 2
fi
# pace() and poll() are kept calls of their own (noinline); LTO may add a
# clone suffix.
symbol() {
  avr-nm -C "$1" | sed -n "s/^\([0-9a-f]*\) [Tt] Zinto_::$2(.*/\1/p" | head -n 1
}
pace=$(symbol "$2" pace)
if [ -z "$pace" ]; then
  echo "$2: no Zinto_::pace" >&2
  exit 1
fi
# A sketch without on/off modules never polls; the linker may drop poll().
poll=$(symbol "$2" poll)
figures=$("$1" "$2" "$pace" "$3" "$4" "${poll:--}" "${5:-0}")
echo "$figures"
if [ -n "${6:-}" ]; then
  longest=$(sed -n 's/.*it works [0-9]* cycles ([0-9.]* ms, longest \([0-9.]*\) ms).*/\1/p' <<<"$figures")
  if [ -z "$longest" ]; then
    echo "$4: no longest pass in the figures" >&2
    exit 1
  fi
  if awk -v longest="$longest" -v goal="$6" 'BEGIN { exit !(longest <= goal) }'; then
    echo "GOAL $4: longest pass $longest ms, goal at most $6 ms: met"
  else
    echo "GOAL $4: longest pass $longest ms, goal at most $6 ms: MISSED"
    exit 1
  fi
fi
