#pragma once

#include <string>
#include <string_view>

// What an OSCQuery client asks, as the server reads it: the parts that are
// ours to parse (HTTP itself and the WebSocket protocol are Beast's).

// An HTTP request target: "/zinto/A0-Sound?VALUE#x" is the node
// "/zinto/A0-Sound" and its attribute "VALUE".
struct QueryTarget
{
    std::string path;      // percent-decoded, without a trailing "/" (but "/")
    std::string attribute; // empty: the whole node
};

// Reads target; false when it is malformed: not starting with "/", a bad
// or NUL-making percent escape, an attribute that is not a name of capital
// letters and "_", or a query with more than one part. A "#fragment" is
// ignored.
bool parseQueryTarget(std::string_view target, QueryTarget &parsed);

// A command a WebSocket client sends as a JSON text frame:
// {"COMMAND": "LISTEN", "DATA": "/zinto/A0-Sound"}.
struct ListenCommand
{
    enum class Kind { Listen, Ignore };

    Kind kind = Kind::Listen;
    std::string path;
};

// Reads a text frame; false when it is no such command (not JSON, another
// command, DATA not an address).
bool parseListenCommand(std::string_view text, ListenCommand &command);

// A command the server sends as a text frame, in the same form; data is
// JSON already (a node, a quoted path, a number).
std::string serverCommand(std::string_view name, std::string_view data);
