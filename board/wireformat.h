/* The board's HID reports as they travel on the wire: the one place their
 * numbers are written. Plain C, so that the device runtime (compiled by the
 * Arduino toolchain from the sketch folder, which receives this file) and
 * the host's board library include the same header.
 *
 * The board sends one vendor-defined input report, report ID 3, with a
 * 61-byte payload; a read on the host gives the ID and then the payload.
 * Payload byte 0 is the message kind.
 *   values  ten records of six bytes from payload byte 1: sensor ID, value
 *           ID, the value as a float, least significant byte first (as the
 *           AVR holds it). Records of sensor ID 0 (all six bytes zero) fill
 *           the slots a flushed report has left.
 *   info    payload byte 1 the sensor ID, from byte 2 the short name and its
 *           zero, one gap byte that is not written, then the channel letters
 *           and their zero. The rest keeps what earlier reports left in the
 *           buffer.
 *   name    an info report of sensor ID 0 (ZINTO_BOARD_INFO) with no channel
 *           letters: its name field holds the board's name. A board given a
 *           name sends it first in every burst of info reports; a board
 *           without one sends no such report, so its bursts are those of
 *           earlier firmware. Receivers that know no names drop it with the
 *           other records of sensor ID 0.
 */
#ifndef ZINTO_WIREFORMAT_H
#define ZINTO_WIREFORMAT_H

#define ZINTO_REPORT_ID 3
#define ZINTO_PAYLOAD_LENGTH 61

/* Payload byte 0. */
#define ZINTO_KIND_VALUES 0
#define ZINTO_KIND_INFO 1

/* Value reports. */
#define ZINTO_FIRST_RECORD 1 /* payload byte of record 0 */
#define ZINTO_RECORDS_PER_REPORT 10
#define ZINTO_RECORD_SIZE 6 /* sensor ID, value ID, four float bytes */

/* Info reports. */
#define ZINTO_INFO_SENSOR 1 /* payload byte of the sensor ID */
#define ZINTO_INFO_NAME 2   /* payload byte where the short name starts */
#define ZINTO_INFO_GAP 1    /* bytes between the name's zero and the letters */

/* The board's name: 1 to ZINTO_BOARD_NAME_LIMIT bytes of A-Z, a-z, 0-9,
 * "-" and "_", announced in the info report of this sensor ID. */
#define ZINTO_BOARD_INFO 0
#define ZINTO_BOARD_NAME_LIMIT 16

/* Sensor IDs 0 to 16: the connector numbers and 0, which marks an unused
 * record. The runtime keeps a description for each. */
#define ZINTO_SENSOR_SLOTS 17
/* Longest short name, and longest channel letters, that the runtime takes. */
#define ZINTO_TEXT_LIMIT 20
/* The runtime announces its sensors right after a value report, when more
 * than this many milliseconds have passed since it last did. */
#define ZINTO_INFO_INTERVAL_MS 500

#endif
