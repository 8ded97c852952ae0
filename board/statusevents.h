#pragma once

// The bridge's status stream (its --status): one JSON object per line on
// standard output, for a program that watches the bridge. The bridge writes
// these names and the window reads them, so a name changes here for both.
// Every line has eventKey with one of the event names below; each event's
// keys follow its name. A reader skips events and keys it does not know.
namespace zintoboard::status {

constexpr char eventKey[] = "event";

// Once, first: the bridge's version, its destinations (HOST:PORT texts),
// whether it reads the simulated board and, when its OSCQuery server runs,
// the server's TCP port.
namespace started {
constexpr char event[] = "started";
constexpr char version[] = "version";
constexpr char destinations[] = "destinations";
constexpr char simulated[] = "simulated";
constexpr char oscquery[] = "oscquery";
} // namespace started

// A board was opened and reads: its path, or one of the names of boards
// that are no device file.
namespace board {
constexpr char event[] = "board";
constexpr char path[] = "path";
constexpr char simulatedPath[] = "simulated"; // --simulate
constexpr char recordingPath[] = "recording"; // --replay
} // namespace board

// The board read before is gone.
namespace lost {
constexpr char event[] = "lost";
constexpr char path[] = "path";
} // namespace lost

// Another bridge (process pid) reads the board; this one waits for it.
namespace waiting {
constexpr char event[] = "waiting";
constexpr char board[] = "board";
constexpr char pid[] = "pid";
} // namespace waiting

// A sensor announced itself: its ID (1 to 16), connector name and channel count.
namespace sensor {
constexpr char event[] = "sensor";
constexpr char id[] = "id";
constexpr char name[] = "name";
constexpr char channels[] = "channels";
} // namespace sensor

// At most 30 times a second: sensors, an array of {id, values, low, high,
// raw, rawLow, rawHigh} for the sensors that sent since the last; values
// are each channel's latest, low and high its least and greatest since the
// last line, so a hit between two lines is not lost. raw (the values before
// conditioning) and its extremes only while conditioning is configured.
// Extremes equal to the latest values (one message since the last line) are
// left out: a reader takes the latest values for them.
namespace values {
constexpr char event[] = "values";
constexpr char sensors[] = "sensors";
constexpr char id[] = "id";
constexpr char values[] = "values";
constexpr char low[] = "low";
constexpr char high[] = "high";
constexpr char raw[] = "raw";
constexpr char rawLow[] = "rawLow";
constexpr char rawHigh[] = "rawHigh";
} // namespace values

// Once a second, totals since the start; sensors: each sensor's messages,
// sensor 1 first.
namespace counts {
constexpr char event[] = "counts";
constexpr char reports[] = "reports";
constexpr char messages[] = "messages";
constexpr char sendErrors[] = "sendErrors";
constexpr char dropped[] = "dropped";
constexpr char statusDropped[] = "statusDropped";
constexpr char sensors[] = "sensors";
} // namespace counts

// Any failure, one line.
namespace error {
constexpr char event[] = "error";
constexpr char message[] = "message";
} // namespace error

// With --midi: whether the MIDI port is there; message (only when it is
// not) says why.
namespace midi {
constexpr char event[] = "midi";
constexpr char available[] = "available";
constexpr char message[] = "message";
} // namespace midi

// With --record, about once a second: time recorded and the file's size;
// stopped (only when a failing write ended the recording) says why.
namespace recording {
constexpr char event[] = "recording";
constexpr char file[] = "file";
constexpr char seconds[] = "seconds";
constexpr char bytes[] = "bytes";
constexpr char stopped[] = "stopped";
} // namespace recording

// With --replay: once at the start with the recording's header, loop and
// speed; once more with ended (what ended it) and fault (cut off or
// damaged) when its end is reached the first time.
namespace replay {
constexpr char event[] = "replay";
constexpr char file[] = "file";
constexpr char header[] = "header";
constexpr char loop[] = "loop";
constexpr char speed[] = "speed";
constexpr char ended[] = "ended";
constexpr char fault[] = "fault";
} // namespace replay

// Several boards. A board event with change "named" and name when a board
// takes a name (announced: the name it announced, when another board has it and
// the bridge added a suffix); with change "removed" when the board is gone
// for good. "sensor" events and the entries of "values" carry board when
// their board has a name; "counts" carries boards, an array of {path, name,
// reports, messages, sensors} for each board read.
namespace board {
constexpr char name[] = "name";
constexpr char change[] = "change";
constexpr char named[] = "named";
constexpr char removed[] = "removed";
constexpr char announced[] = "announced";
} // namespace board
namespace sensor {
constexpr char board[] = "board";
} // namespace sensor
namespace values {
constexpr char board[] = "board";
} // namespace values
namespace counts {
constexpr char boards[] = "boards";
constexpr char path[] = "path";
constexpr char name[] = "name";
} // namespace counts

} // namespace zintoboard::status
