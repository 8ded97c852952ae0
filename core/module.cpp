/*
 * Answers questions about a module's channels from the catalogue record it points to, turning
 * standard strings into Qt ones and giving empty results when there is no record.
 */
#include "module.h"

namespace {

// Null stands for both a missing record and an index out of range, so callers need a single test.
const zintoboard::Channel *channelOf(const zintoboard::Module *record, int channel)
{
    return record && channel >= 0 && std::size_t(channel) < record->channels.size()
               ? &record->channels[std::size_t(channel)]
               : nullptr;
}

} // namespace

QString Module::channelName(int channel) const
{
    const zintoboard::Channel *c = channelOf(record, channel);
    return c ? QString::fromStdString(c->name) : QString();
}

QString Module::channelUnit(int channel) const
{
    const zintoboard::Channel *c = channelOf(record, channel);
    return c ? QString::fromStdString(c->unit) : QString();
}

QStringList Module::channelNames() const
{
    QStringList names;
    if (record)
        for (const zintoboard::Channel &c : record->channels)
            names.append(QString::fromStdString(c.name));
    return names;
}
