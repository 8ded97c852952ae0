#include "HID.h"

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
    reports.push_back({id, std::vector<uint8_t>(bytes, bytes + len), millis()});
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
    std::vector<uint8_t> all{id};
    all.insert(all.end(), payload.begin(), payload.end());
    return all;
}
