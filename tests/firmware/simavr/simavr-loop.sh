#!/usr/bin/env bash
# Runs a Leonardo ELF built by arduino-verify.sh in simavr and prints the
# cycles per pass of its loop and per poll of its on/off modules
# (loopcycles.c); with ECHO_US, rangers on D7 and D8 hear an echo that long.
#
#   simavr-loop.sh LOOPCYCLES ELF SECONDS LABEL [ECHO_US]
set -euo pipefail
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
  echo "usage: $0 LOOPCYCLES ELF SECONDS LABEL [ECHO_US]" >&2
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
exec "$1" "$2" "$pace" "$3" "$4" "${poll:--}" "${5:-0}"
