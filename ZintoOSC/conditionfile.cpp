/*
 * Watches one file by polling and turns its text into a shared configuration. Each poll compares
 * the file's time and size with those of the last look, and only a difference leads to reading and
 * parsing. On failure the caller's config pointer is left as it was, so the previous configuration
 * stays in force.
 */
#include "conditionfile.h"

#include "conditionjson.h"

#include <fstream>
#include <sstream>

namespace {

constexpr auto lookInterval = std::chrono::milliseconds(250);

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
    // The first look skips the comparison, so a file missing from the start is still reported.
    const bool first = !looked;
    looked = true;
    lastLook = now;
    const Version version = current();
    if (!first && version == seen)
        return Change::None;
    // Noted before reading, so a file that fails is reported once and not at each look until it
    // changes.
    seen = version;

    std::ifstream in(path, std::ios::binary);
    if (!version.exists || !in) {
        error = "cannot read " + path;
        return Change::Failed;
    }
    std::stringstream text;
    text << in.rdbuf();
    ConditioningConfig read;
    std::string why;
    if (!readConditioning(text.str(), read, why)) {
        error = path + ": " + why;
        return Change::Failed;
    }
    config = std::make_shared<const ConditioningConfig>(std::move(read));
    return Change::Loaded;
}

ConditionFile::Version ConditionFile::current() const
{
    std::error_code failed;
    Version version;
    version.time = std::filesystem::last_write_time(path, failed);
    if (failed)
        return {};
    version.size = std::filesystem::file_size(path, failed);
    if (failed)
        return {};
    version.exists = true;
    return version;
}
