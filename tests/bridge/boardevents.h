#pragma once

#include "boardevent.h"
#include "reports.h"

#include <string>

// Board events as a board's reader hands them to the pipeline, for tests
// that drive it themselves.
namespace boardevents {

using Clock = BoardEvent::Clock;

// The read of bytes, decoded.
BoardEvent read(int board, const Report &bytes, Clock::time_point at = Clock::now());
// A value report of one record (a board's reports always fill ten).
BoardEvent value(int board, int sensor, int valueID, float value, Clock::time_point at = Clock::now());
BoardEvent opened(int board, const std::string &path);
BoardEvent removed(int board);

} // namespace boardevents
