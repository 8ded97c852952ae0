#pragma once

// The conditioning file's keys, spelt once for its reader
// (conditionjson.cpp) and its writer (conditionjson_write.cpp).
namespace conditionkey {
constexpr char format[] = "format";
constexpr char conditioning[] = "conditioning";
constexpr char connectors[] = "connectors";
// Between a named board's name and its connector in a key of connectors:
// "left/A0-Sound", as in the board's addresses.
constexpr char boardSeparator = '/';
constexpr char module[] = "module";
constexpr char maxRate[] = "maxRate";
constexpr char heartbeat[] = "heartbeat";
constexpr char onChange[] = "onChange";
constexpr char mute[] = "mute";
constexpr char channels[] = "channels";
constexpr char otherChannels[] = "*";
constexpr char in[] = "in";
constexpr char out[] = "out";
constexpr char clamp[] = "clamp";
constexpr char invert[] = "invert";
constexpr char smooth[] = "smooth";
constexpr char minCutoff[] = "minCutoff";
constexpr char beta[] = "beta";
constexpr char dCutoff[] = "dCutoff";
constexpr char deadband[] = "deadband";
constexpr char midi[] = "midi";
constexpr char channel[] = "channel";
constexpr char controller[] = "controller";
constexpr char bits[] = "bits";
constexpr char note[] = "note";
constexpr char velocity[] = "velocity";

// A set-up file ("format": setupFormat) carries the configuration under
// the key conditioning.
constexpr char setupFormat[] = "zinto-setup";
} // namespace conditionkey
