#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that takes only part of a file: a file size limit for this
// object's lifetime, with SIGXFSZ ignored so that a write beyond it fails
// (EFBIG) instead of ending the test. ok() tells whether the limit is set.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (set)
            setrlimit(RLIMIT_FSIZE, &saved);
        if (previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return set; }

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_ERR;
    bool set = false;
};
