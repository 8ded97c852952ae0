#pragma once

#include <string>
#include <vector>

// HID reads as the board's runtime produces them (62 bytes, report ID 3).
using Report = std::vector<unsigned char>;

struct RecordBytes
{
    unsigned char sensor;
    unsigned char valueID;
    float value;
};

// A value report; records beyond those given repeat the last one, as the
// board always sends ten.
Report valueReport(const std::vector<RecordBytes> &records);

// An info report with the given gap byte; the bytes behind the types keep
// tailFill, as leftovers of earlier reports.
Report infoReport(unsigned char sensor, const std::string &name, const std::string &types,
                  unsigned char gap = 0xA5, unsigned char tailFill = 0x5A);

// The info report that announces the board's name.
Report boardNameReport(const std::string &name);
