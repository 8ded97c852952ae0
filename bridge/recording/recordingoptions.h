#pragma once

#include <string>

// What the bridge is asked to record and play (the command line fills it
// in), with the conditioning file the bridge reads, which a recording must
// never overwrite.
struct RecordingOptions
{
    std::string record; // recording file; empty: none
    std::string setup;  // set-up file kept in a recording's header; empty: none
    std::string replay; // recording played in place of a board; empty: none
    std::string config; // conditioning file; empty: none
    bool loop = false;
    double speed = 1.0;
};
