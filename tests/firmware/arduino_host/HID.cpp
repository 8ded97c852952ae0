/*
 * Keeps one HID_ object, created on first use, that logs descriptors and reports for the test to
 * read back.
 */
#include "HID.h"

#include <algorithm>

#include "HostBoard.h"

HID_ &HID()
{
    static HID_ hid;
    return hid;
}

int HID_::begin()
{
    begins++;
    return 0;
}

int HID_::SendReport(uint8_t id, const void *data, int len)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    // The cost is spent first, so both timestamps below mark the end of the send.
    hostBoard.spend(hostBoard.costs.sendReport);
    reports.push_back({id, std::vector<uint8_t>(bytes, bytes + len), millis(), hostBoard.time()});
    // Counts the ID byte too: 63 payload bytes give 64.
    return len + 1;
}

void HID_::AppendDescriptor(HIDSubDescriptor *node)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(node->data);
    descriptor.insert(descriptor.end(), bytes, bytes + node->length);
}

void HID_::reset()
{
    begins = 0;
    descriptor.clear();
    reports.clear();
}

std::vector<uint8_t> HID_::Report::bytes() const
{
    std::vector<uint8_t> all(1 + payload.size());
    all[0] = id;
    std::copy(payload.begin(), payload.end(), all.begin() + 1);
    return all;
}
