/*
 * Passes each configuration the file yields on to the conditioning stage, and each error to the
 * listener.
 */
#include "conditionwatch.h"

#include "conditioning.h"

ConditionWatch::ConditionWatch(const std::string &path, Conditioning &conditioning)
    : file(path), conditioning(conditioning)
{
}

void ConditionWatch::load()
{
    poll(Clock::now());
}

void ConditionWatch::poll(Clock::time_point now)
{
    std::shared_ptr<const ConditioningConfig> config;
    std::string error;
    switch (file.poll(now, config, error)) {
    case ConditionFile::Change::Loaded:
        conditioning.setConfig(std::move(config));
        break;
    case ConditionFile::Change::Failed:
        // The stage keeps its present configuration; with no listener set the error is dropped.
        if (onFailure)
            onFailure(error);
        break;
    case ConditionFile::Change::None:
        break;
    }
}
