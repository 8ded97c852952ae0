/*
 * Serves received bytes oldest first from input; an empty queue reads as -1.
 */
#include "Stream.h"

int Stream::available()
{
    return (int)input.size();
}

int Stream::read()
{
    if (input.empty()) {
        return -1;
    }
    uint8_t byte = input.front();
    input.pop_front();
    return byte;
}

int Stream::peek()
{
    return input.empty() ? -1 : input.front();
}
