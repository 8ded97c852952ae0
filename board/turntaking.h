/* Turn-taking of the drivers that must block for a reading (the ultrasonic
 * ranger waiting for its echo), so that no pass of the sketch's loop holds
 * several such waits. The device runtime keeps the turns on the board and
 * the simulated board on the host, both with these functions. Plain C,
 * small and inline, for the AVR: the sketch folder receives this file.
 */
#ifndef ZINTO_TURNTAKING_H
#define ZINTO_TURNTAKING_H

#include <stdbool.h>
#include <stdint.h>

#include "wireformat.h"

struct ZintoTurns {
    uint32_t requests; /* bit n: sensor n asked for a turn in this pass */
    uint8_t turn;      /* sensor with the turn in this pass, 0 for none */
    uint8_t last;      /* sensor that had the last turn */
};

#ifdef __cplusplus
static_assert(ZINTO_SENSOR_SLOTS <= 32, "a request bit for every sensor ID");
#endif

/* True when sensorID has the turn in this pass, which it then uses up;
 * otherwise notes that it asks for one. */
static inline bool zintoTakeTurn(struct ZintoTurns *turns, uint8_t sensorID)
{
    if (sensorID == turns->turn) {
        turns->turn = 0;
        return true;
    }
    if (sensorID < ZINTO_SENSOR_SLOTS) {
        turns->requests |= (uint32_t)1 << sensorID;
    }
    return false;
}

/* At the end of a pass: the turn of the next pass goes to the next asking
 * sensor after the one that had the last turn, round the connectors, so
 * that a sensor that keeps asking cannot shut another one out. Sensors ask
 * again in every pass they want it. */
static inline void zintoHandTurn(struct ZintoTurns *turns)
{
    turns->turn = 0;
    for (uint8_t step = 1; step <= ZINTO_SENSOR_SLOTS && turns->requests != 0; step++) {
        uint8_t candidate = (uint8_t)((turns->last + step) % ZINTO_SENSOR_SLOTS);
        if (candidate != 0 && (turns->requests & ((uint32_t)1 << candidate))) {
            turns->turn = candidate;
            turns->last = candidate;
            break;
        }
    }
    turns->requests = 0;
}

#endif
