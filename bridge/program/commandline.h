#pragma once

#include "destination.h"
#include "recordingoptions.h"

#include <string>
#include <utility>
#include <vector>

// What the command line asks of the bridge.
struct BridgeOptions : RecordingOptions
{
    std::vector<zintoboard::Destination> destinations; // empty: 127.0.0.1:9876
    int ttl = -1;                          // multicast hops; below 0: the system's
    std::vector<std::string> boards;       // empty: every board found
    bool list = false;
    bool status = false;
    // [board/]label, module: see simulatedBoards
    std::vector<std::pair<std::string, std::string>> simulate;
    int rate = 100;
    bool midi = false;
    int oscquery = -1; // the OSCQuery server's port; below 0: no server
    std::string oscqueryListen = "127.0.0.1";
};

struct CommandLine
{
    BridgeOptions options;
    // Set when the program ends at once: with output (help, version) on
    // standard output and exit status 0, or with a one-line error and 2.
    bool exit = false;
    int exitStatus = 0;
    std::string output;
    std::string error;
};

// Reads the arguments (arguments[0] is the program) with Qt's
// QCommandLineParser; no other part of the bridge knows the command line.
CommandLine parseCommandLine(const std::vector<std::string> &arguments);
