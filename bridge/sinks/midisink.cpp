/*
 * Turns sensor values into MIDI messages and sends only what changed. Routes and values are paired
 * by index, and for each pair the sink remembers the assignment and the last value, per board and
 * sensor. send first settles a changed assignment, then sendController or sendNote compares the
 * new value with the remembered one and updates it.
 */
#include "midisink.h"

#include "midioutput.h"
#include "sensortable.h"

MidiSink::MidiSink(MidiOutput &output, const Conditioning &conditioning)
    : output(output), conditioning(conditioning)
{
}

void MidiSink::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    const std::vector<MidiRoute> &routes = conditioning.midiRoutes(sensor.id, sensor.board);
    if (!routes.empty())
        send(sensor.id, routes, values, sensor.board);
}

void MidiSink::send(int sensor, const std::vector<MidiRoute> &routes, const std::vector<float> &values,
                    const std::string &board)
{
    // Sensor ids count from 1 here; an id of 0 would wrap to a huge index.
    std::vector<Sent> &sensorSent = sent[board][std::size_t(sensor - 1)];
    if (sensorSent.size() < routes.size())
        sensorSent.resize(routes.size());
    for (std::size_t c = 0; c < routes.size() && c < values.size(); ++c) {
        const MidiRoute &route = routes[c];
        Sent &last = sensorSent[c];
        if (!(last.assignment == route.assignment)) {
            // A note left on under an assignment that changed would hang.
            if (last.assignment.kind == MidiAssignment::Kind::Note && last.value == 1)
                output.send(noteOff(last.assignment.channel, last.assignment.number));
            // -1 stands for nothing sent yet under this assignment, so the first controller value
            // goes out even when it is 0.
            last = Sent{route.assignment, -1};
        }
        switch (route.assignment.kind) {
        case MidiAssignment::Kind::Controller:
            sendController(last, route, values[c]);
            break;
        case MidiAssignment::Kind::Note:
            sendNote(last, route, values[c]);
            break;
        case MidiAssignment::Kind::None:
            break;
        }
    }
}

void MidiSink::sendController(Sent &last, const MidiRoute &route, float value)
{
    const MidiAssignment &a = route.assignment;
    const int v = controllerValue(value, route.range, a.fourteenBit);
    if (v == last.value)
        return;
    last.value = v;
    if (a.fourteenBit) {
        // The upper seven bits go to the controller itself and the lower seven to the one 32
        // above, its fine partner in MIDI: 8200 is sent as 64 and then 8.
        output.send(controlChange(a.channel, a.number, v >> 7));
        output.send(controlChange(a.channel, a.number + 32, v & 0x7F));
    } else {
        output.send(controlChange(a.channel, a.number, v));
    }
}

void MidiSink::sendNote(Sent &last, const MidiRoute &route, float value)
{
    const MidiAssignment &a = route.assignment;
    const int on = noteIsOn(value, route.range) ? 1 : 0;
    // The first value of a note channel sends only a note on: a note off
    // for a note never played is noise.
    if (on == last.value || (last.value < 0 && !on)) {
        // A first value that is off is stored as 0 without a message; a later on then sends the
        // note on, and the next off its note off.
        last.value = on;
        return;
    }
    last.value = on;
    output.send(on ? noteOn(a.channel, a.number, a.velocity) : noteOff(a.channel, a.number));
}
