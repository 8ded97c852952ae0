#!/bin/bash
# Stands in for the Arduino IDE (or arduino-cli) in the window's tests.
# Appends one line to $ZINTO_STUB_IDE_RECORD: the path it was started by and
# its arguments, each followed by a zero byte. Prints output that holds a
# zero byte, waits while the file $ZINTO_STUB_IDE_HOLD exists, then copies
# the sketch it was given (its last argument) to $ZINTO_STUB_IDE_SEEN when
# set, as a compiler reading it late would, and exits with
# $ZINTO_STUB_IDE_EXIT (0 when unset; "crash" dies by a signal).
printf '%s\0' "$0" "$@" >> "$ZINTO_STUB_IDE_RECORD"
printf '\n' >> "$ZINTO_STUB_IDE_RECORD"
printf 'compiling\0hidden behind the zero byte'
while [ -n "$ZINTO_STUB_IDE_HOLD" ] && [ -e "$ZINTO_STUB_IDE_HOLD" ]; do sleep 0.05; done
[ -n "$ZINTO_STUB_IDE_SEEN" ] && cp "${!#}" "$ZINTO_STUB_IDE_SEEN"
[ "$ZINTO_STUB_IDE_EXIT" = crash ] && kill -KILL $$
exit "${ZINTO_STUB_IDE_EXIT:-0}"
