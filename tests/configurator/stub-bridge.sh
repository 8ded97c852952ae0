#!/bin/sh
# Stands in for ZintoOSC in the window's tests: writes its process id to
# $ZINTO_STUB_BRIDGE_PID and waits to be killed.
echo $$ > "$ZINTO_STUB_BRIDGE_PID"
exec sleep 600
