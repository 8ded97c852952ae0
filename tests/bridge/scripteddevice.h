#pragma once

#include "hiddevice.h"
#include "reports.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A board that follows a script: each step answers one open() or read().
// Every call is logged; when the script is used up, or a call does not match
// its step, the device calls onEnd (which stops the reader) and answers
// "nothing": a failed open or an empty read.
class ScriptedDevice : public HidDevice
{
public:
    struct Step
    {
        enum class Kind { OpenFails, OpenSucceeds, Read };
        Kind kind;
        int result = 0; // Read: the read's result; the report's size when positive
        Report report;

        static Step openFails() { return {Kind::OpenFails, 0, {}}; }
        static Step openSucceeds() { return {Kind::OpenSucceeds, 0, {}}; }
        static Step read(Report bytes) { return {Kind::Read, int(bytes.size()), std::move(bytes)}; }
        static Step emptyRead() { return {Kind::Read, 0, {}}; }
        static Step failedRead() { return {Kind::Read, -1, {}}; }
    };

    explicit ScriptedDevice(std::vector<Step> script);

    bool open() override;
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override;
    std::string path() const override { return boardPath; }
    // "gone" after a failed read.
    std::string error() const override { return lastError; }

    std::function<void()> onEnd;
    std::string boardPath = "/scripted";
    // "open ok", "open failed", "read <result>", "close", "unexpected ...".
    std::vector<std::string> log;
    std::vector<std::chrono::steady_clock::time_point> openTimes;
    // When each read returned.
    std::vector<std::chrono::steady_clock::time_point> readTimes;
    // The smallest time-out any read asked for.
    int shortestTimeoutMs = 1 << 30;

private:
    const Step *next(Step::Kind kind, const char *call);

    std::vector<Step> script;
    std::size_t position = 0;
    std::string lastError;
};
