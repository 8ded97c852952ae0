#include "recordingtap.h"

namespace {

constexpr auto progressInterval = std::chrono::seconds(1);

} // namespace

RecordingTap::RecordingTap(std::unique_ptr<HidDevice> device, std::string file)
    : device(std::move(device)), file(std::move(file))
{
}

bool RecordingTap::start(const std::string &header, std::string &error)
{
    started = Clock::now();
    nextProgress = started + progressInterval;
    return writer.open(file, header, error);
}

bool RecordingTap::open()
{
    tellIfDue(Clock::now());
    return device->open();
}

int RecordingTap::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    const int n = device->read(buffer, length, timeoutMs);
    const Clock::time_point now = Clock::now();
    if (n > 0 && writer.isOpen()) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started).count();
        std::string why;
        if (!writer.append(std::uint64_t(micros), buffer, std::size_t(n), why))
            tell(now, why);
    }
    tellIfDue(now);
    return n;
}

void RecordingTap::tellIfDue(Clock::time_point now)
{
    if (!writer.isOpen() || now < nextProgress)
        return;
    nextProgress += progressInterval;
    if (nextProgress <= now)
        nextProgress = now + progressInterval;
    tell(now);
}

RecordingTap::Progress RecordingTap::progress() const
{
    return progressAt(Clock::now());
}

RecordingTap::Progress RecordingTap::progressAt(Clock::time_point now, const std::string &stopped) const
{
    return {file, std::chrono::duration<double>(now - started).count(), writer.bytes(), stopped};
}

void RecordingTap::tell(Clock::time_point now, const std::string &stopped)
{
    if (onProgress)
        onProgress(progressAt(now, stopped));
}
