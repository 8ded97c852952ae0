#ifndef REPORT_DECODING_H
#define REPORT_DECODING_H

#include <stdint.h>
#include <string>
#include <vector>

#include "hidreport.h"

// Decodes the reports that the host stand-in recorded with the board
// library's decoder, keeping every sensor ID the runtime sent: the
// firmware's bytes are checked against the one codec.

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
// Every info report sent since the last reset, in order; the board's name
// as sensor ID 0 without types.
std::vector<InfoRecord> infoRecords();

// For readable failures.
void PrintTo(const ValueRecord &record, std::ostream *out);
void PrintTo(const InfoRecord &record, std::ostream *out);

#endif
