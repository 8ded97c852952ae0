#pragma once

#include <chrono>
#include <string>

// Tells when files of one folder whose names begin with a prefix come, go
// or change hands (inotify): how a board's device file showing up in /dev
// is seen at once. Where the folder cannot be watched, watching() is
// false and wait() only waits.
class FolderWatch
{
public:
    FolderWatch(const std::string &folder, const std::string &prefix);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool watching() const { return fd >= 0; }
    // Waits at most timeout for a change; true when one came since the last
    // call (all told at once).
    bool wait(std::chrono::milliseconds timeout);

private:
    const std::string prefix;
    int fd = -1;
};
