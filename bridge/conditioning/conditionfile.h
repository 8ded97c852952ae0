#pragma once

#include "conditionconfig.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The conditioning file of `--config`, watched while the bridge runs: the
// reader loop polls it, and a file whose time stamp or size changed is read
// again. A file that does not read (missing, half written, wrong) changes
// nothing; its error is told once per version of the file.
class ConditionFile
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Change { None, Loaded, Failed };

    explicit ConditionFile(std::string path);

    // Looks at the file at most every 250 ms (and always on the first call).
    // Loaded: config holds the new configuration. Failed: error says why.
    Change poll(Clock::time_point now, std::shared_ptr<const ConditioningConfig> &config, std::string &error);

    // The file at path read once: only a regular file of at most 1 MiB,
    // never blocking. False with a one-line error when it does not read.
    static bool read(const std::string &path, ConditioningConfig &config, std::string &error);

private:
    struct Version
    {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;

        bool operator==(const Version &other) const
        {
            return exists == other.exists && time == other.time && size == other.size;
        }
    };

    Version current() const;

    std::string path;
    bool looked = false;
    Clock::time_point lastLook;
    Version seen;
};
