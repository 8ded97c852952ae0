#!/bin/bash
# Stands in for the Arduino IDE (or arduino-cli) in the tests of the window and of zinto.
# Appends one line to $ZINTO_STUB_IDE_RECORD: the path it was started by and
# its arguments, each followed by a zero byte. Prints output that holds a
# zero byte, waits while the file $ZINTO_STUB_IDE_HOLD exists, and exits
# with $ZINTO_STUB_IDE_EXIT (0 when unset; "crash" dies by a signal).
# With $ZINTO_STUB_IDE_CHILD set it first starts a child that ignores SIGTERM
# (as a JVM may) and writes "OWN_PID CHILD_PID" there; with
# $ZINTO_STUB_IDE_LINES set it prints a line in two pieces, then that many
# numbered lines.
# With $ZINTO_STUB_IDE_SKETCH set, copies the sketch it was given (its last
# argument) there once the hold is over, as a compiler that reads its folder
# late would, for tests that check what would reach the board.
printf '%s\0' "$0" "$@" >> "$ZINTO_STUB_IDE_RECORD"
printf '\n' >> "$ZINTO_STUB_IDE_RECORD"
if [ -n "$ZINTO_STUB_IDE_CHILD" ]; then
  (trap '' TERM; exec sleep 600) &
  echo "$$ $!" > "$ZINTO_STUB_IDE_CHILD"
fi
if [ -n "$ZINTO_STUB_IDE_LINES" ]; then
  printf 'split '; sleep 0.3; printf 'line\n'
  seq -f 'line %g' "$ZINTO_STUB_IDE_LINES"
fi
printf 'compiling\0hidden behind the zero byte'
while [ -n "$ZINTO_STUB_IDE_HOLD" ] && [ -e "$ZINTO_STUB_IDE_HOLD" ]; do sleep 0.05; done
[ -n "$ZINTO_STUB_IDE_SKETCH" ] && cp "${@: -1}" "$ZINTO_STUB_IDE_SKETCH"
[ "$ZINTO_STUB_IDE_EXIT" = crash ] && kill -KILL $$
exit "${ZINTO_STUB_IDE_EXIT:-0}"
