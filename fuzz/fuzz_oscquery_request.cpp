// What the OSCQuery server parses itself: a request target (path, percent
// escapes, attribute, fragment), answered from a namespace, and a WebSocket
// client's LISTEN/IGNORE command. Whatever comes in, a target read is an
// address without NUL and a name of capitals, and the answer is one the
// server has.
#include "oscnamespace.h"
#include "oscqueryanswer.h"
#include "oscqueryrequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    QueryTarget target;
    if (parseQueryTarget(text, target)) {
        if (target.path.empty() || target.path.front() != '/' || target.path.find('\0') != std::string::npos)
            std::abort();
        for (char c : target.attribute)
            if (!((c >= 'A' && c <= 'Z') || c == '_'))
                std::abort();
    }
    static const OscNamespace space;
    const QueryAnswer answer = answerQuery(space, "{}", text, size % 2 == 0, "<html></html>");
    if (answer.status != 200 && answer.status != 204 && answer.status != 400 && answer.status != 404)
        std::abort();
    ListenCommand command;
    if (parseListenCommand(text, command) && (command.path.empty() || command.path.front() != '/'))
        std::abort();
    return 0;
}
