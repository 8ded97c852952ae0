#pragma once

#include <string>
#include <utility>
#include <vector>

// The header of a recording: a JSON object with "format"
// ("zinto-recording"), "recordedBy" (the bridge and its version),
// "started" (UTC, ISO 8601) and, when the bridge knows it, "setup": the
// set-up the board ran, as a set-up file holds it, so that a program can
// switch to it.

// The header for a recording started now; setupJson empty: no set-up known.
std::string recordingHeader(const std::string &bridgeVersion, const std::string &setupJson);

// The set-up of a simulated board (labels and module names as --simulate
// takes them, already checked) at rateHz, as set-up JSON; empty for
// several boards, which a set-up does not hold yet.
std::string simulatedSetup(const std::vector<std::pair<std::string, std::string>> &selection, int rateHz);
// The set-up file at path as set-up JSON; empty, with a one-line error,
// when it does not read as a set-up.
std::string setupFromFile(const std::string &path, std::string &error);

// Whether the header read from the recording at path is a recording's
// header (an object with its "format"); when not, error says that the file
// is not a recording. Its check sum only says the header is as written.
bool checkRecordingHeader(const std::string &path, const std::string &header, std::string &error);

// The set-up JSON a header holds; empty when it holds none.
std::string setupOfRecording(const std::string &header);

// One line on what a header says: when and by what it was recorded, and
// its modules and sample rate when it holds a set-up.
std::string describeRecording(const std::string &header);
