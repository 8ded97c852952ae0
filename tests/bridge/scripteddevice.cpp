/*
 * Plays the script through next(), which hands open() and read() their step and moves on. The
 * first call without a matching step ends the script for good; open() then returns false and
 * read() returns 0.
 */
#include "scripteddevice.h"

#include <algorithm>

ScriptedDevice::ScriptedDevice(std::vector<Step> script)
    : script(std::move(script))
{
}

const ScriptedDevice::Step *ScriptedDevice::next(Step::Kind kind, const char *call)
{
    // Both open kinds match an open() call; which of the two it is decides the result there, not
    // here.
    const bool readCall = kind == Step::Kind::Read;
    if (position < script.size() && (script[position].kind == Step::Kind::Read) == readCall)
        return &script[position++];
    if (position < script.size())
        log.push_back(std::string("unexpected ") + call);
    // Skips whatever steps remain, so after one mismatch every further call also lands here and
    // calls onEnd again.
    position = script.size();
    if (onEnd)
        onEnd();
    return nullptr;
}

bool ScriptedDevice::open()
{
    openTimes.push_back(std::chrono::steady_clock::now());
    lastError.clear();
    const Step *step = next(Step::Kind::OpenSucceeds, "open");
    const bool opened = step && step->kind == Step::Kind::OpenSucceeds;
    if (step)
        log.push_back(opened ? "open ok" : "open failed");
    return opened;
}

int ScriptedDevice::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    shortestTimeoutMs = std::min(shortestTimeoutMs, timeoutMs);
    const Step *step = next(Step::Kind::Read, "read");
    if (!step)
        return 0;
    log.push_back("read " + std::to_string(step->result));
    readTimes.push_back(std::chrono::steady_clock::now());
    lastError = step->result < 0 ? "gone" : "";
    // Copies no more than the caller's buffer holds; empty and failed reads have an empty report
    // and leave the buffer untouched.
    std::copy_n(step->report.begin(), std::min(length, step->report.size()), buffer);
    return step->result;
}

void ScriptedDevice::close()
{
    log.push_back("close");
}
