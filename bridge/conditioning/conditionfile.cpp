/*
 * Loads the conditioning file and notices when it changes. Each poll that is due compares the
 * file's time stamp and size with those last seen, and only a difference leads to reading and
 * parsing. The result goes into a fresh object, so the caller's configuration is replaced whole or
 * left alone.
 */
#include "conditionfile.h"

#include "conditionjson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr auto lookInterval = std::chrono::milliseconds(250);
// Far beyond any conditioning of sixteen connectors; reading and parsing a
// larger file would hold up the reader.
constexpr std::size_t largestFile = 1 << 20;

// The whole file, without ever blocking: a FIFO or a device in its place
// would hold up the reader for as long as nobody writes to it.
bool readRegularFile(const std::string &path, std::string &text, std::string &why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info;
    // Checked on the open descriptor, so that the answer is about the very file read below, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        why = "not a regular file";
    else if (std::size_t(info.st_size) > largestFile)
        why = "larger than 1 MiB";
    bool ok = why.empty();
    // It may grow while it is read.
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = std::strerror(errno);
        if (n <= 0) {
            // Zero bytes mean the end of the file, the one way out of this loop that counts as
            // success.
            ok = n == 0;
            break;
        }
        text.append(chunk, std::size_t(n));
        if (text.size() > largestFile) {
            why = "larger than 1 MiB";
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

ConditionFile::ConditionFile(std::string path)
    : path(std::move(path))
{
}

ConditionFile::Change ConditionFile::poll(Clock::time_point now, std::shared_ptr<const ConditioningConfig> &config,
                                          std::string &error)
{
    if (looked && now - lastLook < lookInterval)
        return Change::None;
    // A missing file has the same Version as the initial seen, so without this flag its error
    // would never be told on the first look.
    const bool first = !looked;
    looked = true;
    lastLook = now;
    const Version version = current();
    if (!first && version == seen)
        return Change::None;
    // Noted before reading: a failure is then told once, and a file that changes during the read
    // differs from seen at the next look and is read again.
    seen = version;

    ConditioningConfig loaded;
    if (!read(path, loaded, error))
        return Change::Failed;
    config = std::make_shared<const ConditioningConfig>(std::move(loaded));
    return Change::Loaded;
}

bool ConditionFile::read(const std::string &path, ConditioningConfig &config, std::string &error)
{
    std::string text;
    std::string why;
    if (!readRegularFile(path, text, why)) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    if (!readConditioning(text, config, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

ConditionFile::Version ConditionFile::current() const
{
    std::error_code failed;
    Version version;
    version.time = std::filesystem::last_write_time(path, failed);
    // If either query fails, the whole Version is the default one, so a file that stays missing
    // compares equal from look to look.
    if (failed)
        return {};
    version.size = std::filesystem::file_size(path, failed);
    if (failed)
        return {};
    version.exists = true;
    return version;
}
