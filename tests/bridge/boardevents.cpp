/*
 * Fills a BoardEvent by position for each kind, leaving the members that kind does not use
 * value-initialised, so a change in the struct's member order must be followed in each function
 * here.
 */
#include "boardevents.h"

namespace boardevents {

using Kind = BoardEvent::Kind;

BoardEvent read(int board, const Report &bytes, Clock::time_point at)
{
    return {Kind::Report, board, decodeReport(bytes.data(), int(bytes.size())), at, {}, 0, {}};
}

BoardEvent value(int board, int sensor, int valueID, float value, Clock::time_point at)
{
    HidReport report;
    report.kind = HidReport::Kind::Values;
    report.records[0] = {sensor, valueID, value};
    report.recordCount = 1;
    return {Kind::Report, board, report, at, {}, 0, {}};
}

BoardEvent opened(int board, const std::string &path)
{
    // The moment stays at the clock's epoch.
    return {Kind::Opened, board, {}, {}, path, 0, {}};
}

BoardEvent removed(int board)
{
    return {Kind::Removed, board, {}, {}, {}, 0, {}};
}

} // namespace boardevents
