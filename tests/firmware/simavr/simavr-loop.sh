#!/usr/bin/env bash
# Runs a Leonardo ELF built by arduino-verify.sh in simavr and prints the
# cycles per pass of its loop (loopcycles.c).
#
#   simavr-loop.sh LOOPCYCLES ELF SECONDS LABEL
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 LOOPCYCLES ELF SECONDS LABEL" >&2
  exit 2
fi
# pace() is kept a call of its own (noinline); LTO may add a clone suffix.
address=$(avr-nm -C "$2" | sed -n 's/^\([0-9a-f]*\) [Tt] Zinto_::pace(.*/\1/p' | head -n 1)
if [ -z "$address" ]; then
  echo "$2: no Zinto_::pace" >&2
  exit 1
fi
exec "$1" "$2" "$address" "$3" "$4"
