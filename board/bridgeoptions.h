#pragma once

// The bridge's command-line options by name: the bridge's parser reads
// these and the window writes them, so a name changes here for both. Given
// on the command line as "--" and the long name ("-" and the short one).
namespace zintoboard::bridgeoption {

constexpr char help[] = "help";
constexpr char helpShort[] = "h";
constexpr char version[] = "version";
constexpr char versionShort[] = "v";
// HOST:PORT, repeatable (the syntax is destination.h's).
constexpr char to[] = "to";
// HOST:PORT, repeatable: a destination that receives OSC bundles.
constexpr char bundleTo[] = "bundle-to";
constexpr char ttl[] = "ttl";
// PATH, repeatable: the boards to read; none: every board found.
constexpr char board[] = "board";
constexpr char list[] = "list";
// The status stream (statusevents.h) on standard output.
constexpr char status[] = "status";
// LABEL=MODULE, repeatable: a connector label, simulateSeparator and the
// catalogue's name of the module.
constexpr char simulate[] = "simulate";
constexpr char simulateSeparator = '=';
constexpr char rate[] = "rate";
constexpr char config[] = "config";
constexpr char midi[] = "midi";
constexpr char record[] = "record";
constexpr char replay[] = "replay";
constexpr char loop[] = "loop";
constexpr char speed[] = "speed";
constexpr char setup[] = "setup";
// BOARD/LABEL=MODULE: --simulate's connector on the simulated board of that
// name (boardname.h's rule); LABEL=MODULE alone is on the unnamed board.
constexpr char simulateBoardSeparator = '/';
// PORT: the OSCQuery server (HTTP and WebSocket) on this TCP port; 0: one
// the system picks, told at start. Off without it.
constexpr char oscquery[] = "oscquery";
// ADDRESS: the IP address the OSCQuery server listens on (127.0.0.1 without it).
constexpr char oscqueryListen[] = "oscquery-listen";

} // namespace zintoboard::bridgeoption
