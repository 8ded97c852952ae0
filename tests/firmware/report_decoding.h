#ifndef REPORT_DECODING_H
#define REPORT_DECODING_H

#include <stdint.h>
#include <string>
#include <vector>

// Decodes the reports that the host stand-in recorded, by the fixed layout
// of the runtime's value and info reports.

struct ValueRecord {
    uint8_t sensor;
    uint8_t valueID;
    float value;
    bool operator==(const ValueRecord &other) const;
};

struct InfoRecord {
    uint8_t sensor;
    std::string name;
    std::string types;
    unsigned long millis;  // when it was sent
    bool operator==(const InfoRecord &other) const;
};

// Every record of every value report sent since the last reset, in order,
// without the records of sensor ID 0 that fill a flushed report.
std::vector<ValueRecord> valueRecords();
// Every info report sent since the last reset, in order.
std::vector<InfoRecord> infoRecords();

// For readable failures.
void PrintTo(const ValueRecord &record, std::ostream *out);
void PrintTo(const InfoRecord &record, std::ostream *out);

#endif
