#!/bin/sh
# Stands in for ZintoOSC in the window's tests: writes its process id to
# $ZINTO_STUB_BRIDGE_PID and its arguments, one a line, to
# $ZINTO_STUB_BRIDGE_ARGS (each start appends a line "start" first), then
# plays $ZINTO_STUB_BRIDGE_SCRIPT: each line is printed as a status line,
# except "sleep SECONDS" and "exit CODE". Then it waits to be killed.
[ -n "$ZINTO_STUB_BRIDGE_PID" ] && echo $$ > "$ZINTO_STUB_BRIDGE_PID"
if [ -n "$ZINTO_STUB_BRIDGE_ARGS" ]; then
  echo start >> "$ZINTO_STUB_BRIDGE_ARGS"
  printf '%s\n' "$@" >> "$ZINTO_STUB_BRIDGE_ARGS"
fi
if [ -n "$ZINTO_STUB_BRIDGE_SCRIPT" ]; then
  while IFS= read -r line; do
    case "$line" in
      "sleep "*) sleep "${line#sleep }" ;;
      "exit "*) exit "${line#exit }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$ZINTO_STUB_BRIDGE_SCRIPT"
fi
exec sleep 600
