#pragma once

#include "sink.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class Conditioning;
class NamespaceListener;
class QJsonObject;

// The bridge's OSC address space as OSCQuery describes it, built from what
// the pipeline tells its sinks: "/" holds "/zinto", which holds the unnamed
// board's sensors and one container per named board with that board's
// sensors. A sensor's node carries one float per announced channel, each
// with the catalogue's range (or the conditioning's output range where the
// channel is mapped), its unit where OSCQuery has one, a description and the
// latest values that went out.
//
// The pipeline updates it as a sink, in its turn; the server reads it from
// its own thread. One mutex guards the model, held only while a node is
// copied into JSON; the listener hears of changes after it is released.
class OscNamespace : public Sink
{
public:
    // conditioning may be null (no shaping, the catalogue's ranges).
    explicit OscNamespace(const Conditioning *conditioning = nullptr);

    // Set before the pipeline runs; null: nobody listens.
    void setListener(NamespaceListener *newListener) { listener = newListener; }

    enum class Found { Node, NoAttribute, NoNode };
    // From any thread: the node at path (an OSC address: "/",
    // "/zinto/A0-Sound") with everything below it as JSON, or with
    // attribute only that attribute ({"VALUE": [0.5]}).
    Found describe(const std::string &path, const std::string &attribute, std::string &json) const;

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void sensorAnnounced(const Sensor &sensor) override;
    void boardNamed(const std::string &path, const std::string &name, const std::string &announced) override;
    void boardRemoved(const std::string &path, const std::string &name) override;
    // Follows a changed conditioning; drops the nodes of boards that no
    // longer go by their name.
    void tick(Clock::time_point now, const Counts &counts) override;

private:
    struct Channel
    {
        std::string name;
        std::string unit;      // the catalogue's; empty once mapped
        std::string queryUnit; // OSCQuery's; empty: none fits
        bool ranged = false;   // low and high known
        double low = 0.0;
        double high = 0.0;
    };

    struct Leaf
    {
        std::string board; // empty: the unnamed board
        std::string connectorName;
        std::string shortname; // as announced
        std::string module;    // the catalogue's name; empty: not in it
        std::string kind;
        std::set<int> sensors; // the sensor IDs sending under this address
        std::vector<Channel> channels;
        bool measured = false; // values holds values that went out
        std::vector<float> values;
    };

    // A node that came (its JSON) or went, told in order once the model's
    // mutex is released.
    struct Change
    {
        bool added = false;
        std::string path;
        std::string json;
    };
    using Changes = std::vector<Change>;

    Leaf makeLeaf(const Sensor &sensor) const;
    // The units and ranges of the sensor's channels: the catalogue's, or
    // the conditioning's where it maps a channel.
    void describeChannels(Leaf &leaf, int sensor) const;
    // Takes sensor out of the leaves it is in on board, telling the nodes
    // that go.
    void drop(const std::string &board, int sensor, Changes &changes);
    void dropBoard(const std::string &board, Changes &changes);
    void tell(const Changes &changes) const;

    bool hasBoard(const std::string &board) const;
    // The node at path, or an empty object; under the mutex.
    QJsonObject node(const std::string &path) const;
    Change added(const std::string &path) const;
    QJsonObject rootNode() const;
    QJsonObject zintoNode() const;
    QJsonObject boardNode(const std::string &board) const;
    QJsonObject leafNode(const std::string &address, const Leaf &leaf) const;

    const Conditioning *conditioning;
    unsigned generation = 0; // the conditioning's, that the ranges follow
    NamespaceListener *listener = nullptr;

    // The pipeline's own: each board's name by path, once named (a board
    // that never was goes by no name, which the sensors tell).
    std::map<std::string, std::string> boardNames;

    mutable std::mutex model;
    std::map<std::string, Leaf> leaves; // by address
};
