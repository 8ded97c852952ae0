/*
 * Turns each sink call into one line of text, and note() appends it under the mutex, so a test may
 * read while another thread runs the pipeline. Readers get copies, which later calls leave
 * unchanged.
 */
#include "recordingsink.h"

#include "sensortable.h"

void RecordingSink::note(std::string line)
{
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(std::move(line));
}

void RecordingSink::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    note("values " + sensor.address + " " + std::to_string(values.size()));
}

void RecordingSink::sensorAnnounced(const Sensor &sensor)
{
    note("sensor " + sensor.connectorName + " " + std::to_string(sensor.values.size()));
}

void RecordingSink::boardOpened(const std::string &path)
{
    note("board " + path);
}

void RecordingSink::boardLost(const std::string &path)
{
    note("lost " + path);
}

void RecordingSink::boardNamed(const std::string &path, const std::string &name, const std::string &announced)
{
    // The announced name is added only where it differs from the one in use: "named /x left-2
    // announced left", but plain "named /x left".
    note("named " + path + " " + name + (announced == name ? std::string() : " announced " + announced));
}

void RecordingSink::boardRemoved(const std::string &path, const std::string &name)
{
    note("removed " + path + " " + name);
}

void RecordingSink::waitingForBoard(const std::string &path, long holderPid)
{
    note("waiting " + path + " " + std::to_string(holderPid));
}

void RecordingSink::failure(const std::string &message)
{
    note("error " + message);
}

std::vector<std::string> RecordingSink::events() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

// Takes no lock here: events() locks, and the mutex is not recursive, so holding it across that
// call would deadlock.
std::vector<std::string> RecordingSink::changes() const
{
    std::vector<std::string> result;
    for (const std::string &line : events())
        if (line.rfind("values ", 0) != 0)
            result.push_back(line);
    return result;
}
