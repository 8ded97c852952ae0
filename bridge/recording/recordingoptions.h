#pragma once

#include <string>

// What the bridge is asked to record and play (the command line fills it in).
struct RecordingOptions
{
    std::string record; // recording file; empty: none
    std::string setup;  // set-up file kept in a recording's header; empty: none
    std::string replay; // recording played in place of a board; empty: none
    bool loop = false;
    double speed = 1.0;
};
