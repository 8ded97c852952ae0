#pragma once

#include "conditionconfig.h"

#include <string>

// Declared only: Qt's headers would bring their keyword macros (slots,
// signals) into every bridge file that includes this one.
class QJsonObject;

// The conditioning file, in JSON: {"connectors": {KEY: ENTRY, ...}} with KEY
// a connector label ("A0", "I2C2") or a connector name ("A0-Sound",
// "I2C-IMU") of the unnamed board, or either after a named board's name and
// a slash ("left/A0", "left/A0-Sound"). The bridge reads the whole file; the
// window reads and writes one board's label's entry at a time. Both go
// through these functions, which alone spell the file's keys.

// Reads a conditioning configuration from JSON text: the configuration
// object itself, or a set-up file that carries it under "conditioning".
// On failure returns false and sets error to one line naming the place
// ("connectors.A0-Sound.channels.0.midi.channel: ..."); config is then
// unchanged. Members this reader does not know are ignored.
bool readConditioning(const std::string &json, ConditioningConfig &config, std::string &error);
// The same for a document already parsed, which can repeat no key.
bool readConditioning(const QJsonObject &configuration, ConditioningConfig &config, std::string &error);

// The entry under the label of connector sensor (1 to 16) of the board
// (empty: the unnamed one) in a whole configuration, read as the bridge
// reads it; no entry reads as an empty one. False with error when it does
// not read; entry is then unchanged.
bool readLabelEntry(const QJsonObject &configuration, const std::string &board, int sensor,
                    ConditioningConfig::LabelEntry &entry, std::string &error);
// The entry as readLabelEntry reads it back; empty when it conditions nothing.
QJsonObject writeLabelEntry(const ConditioningConfig::LabelEntry &entry);
// The configuration with the board's label's entry replaced by entry
// (written as above), or removed when entry is empty; everything else stays
// as it is.
QJsonObject replaceLabelEntry(QJsonObject configuration, const std::string &board, int sensor,
                              const QJsonObject &entry);

// The configuration with every entry of the board from (empty: the unnamed
// one) moved to the board to, labels and connector names alike ("A0" to
// "left/A0", "left/A0-Sound" to "right/A0-Sound"): a board that takes a new
// name keeps its shaping and muting. Entries resting under the name to are
// dropped first, since they would otherwise take effect on this board.
// moved: how many entries moved.
QJsonObject moveBoardEntries(QJsonObject configuration, const std::string &from, const std::string &to,
                             int *moved = nullptr);

// The key of the board's label: "A0", or "left/A0" on the board "left".
std::string labelKey(const std::string &board, int sensor);
