/*
 * Builds a liblo message from the float values and serialises it onto the end of the caller's
 * buffer.
 */
#include "oscmessage.h"

#include <lo/lo.h>

void appendOscMessage(std::vector<unsigned char> &bytes, const std::string &address, const std::vector<float> &values)
{
    lo_message message = lo_message_new();
    // Nothing is appended then, so an unchanged size tells the caller of the failure.
    if (!message)
        return;
    for (float value : values)
        lo_message_add_float(message, value);
    std::size_t size = lo_message_length(message, address.c_str());
    const std::size_t start = bytes.size();
    bytes.resize(start + size);
    lo_message_serialise(message, address.c_str(), bytes.data() + start, &size);
    lo_message_free(message);
}
