#ifndef ARDUINO_HOST_STREAM_H
#define ARDUINO_HOST_STREAM_H

#include <deque>
#include <stdint.h>

// The reading side of the core's Stream, which its serial ports and Wire
// share: the bytes waiting to be read.
class Stream {
public:
    int available();
    int read();
    int peek();

    // Test side: what the board has received and not read yet.
    std::deque<uint8_t> input;
};

#endif
