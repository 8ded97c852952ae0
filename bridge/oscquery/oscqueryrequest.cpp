/*
 * Takes apart what clients send, the target of a GET and the JSON text of a WebSocket command, and
 * frames the server's own commands. The parsers return false at the first thing that does not fit;
 * parseQueryTarget() may have written parsed.path by then, so its result counts only on true.
 */
#include "oscqueryrequest.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool percentDecode(std::string_view text, std::string &decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must still be there: "%4" at the end is refused, while "%41" gives 4 * 16 +
        // 1 = 65, an "A".
        if (i + 2 >= text.size())
            return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded.find('\0') == std::string::npos;
}

bool isAttributeName(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

} // namespace

bool parseQueryTarget(std::string_view target, QueryTarget &parsed)
{
    target = target.substr(0, target.find('#'));
    // The split comes before decoding, so "%3F" in a path becomes a "?" in the name and starts no
    // query.
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    if (path.empty() || path.front() != '/')
        return false;
    if (!query.empty() && !isAttributeName(query))
        return false;
    if (!percentDecode(path, parsed.path))
        return false;
    // "/zinto//" becomes "/zinto", while a lone "/" stays, since the root is looked up by that
    // name.
    while (parsed.path.size() > 1 && parsed.path.back() == '/')
        parsed.path.pop_back();
    parsed.attribute = std::string(query);
    return true;
}

std::string serverCommand(std::string_view name, std::string_view data)
{
    return std::string(R"({"COMMAND":")").append(name).append(R"(","DATA":)").append(data).append("}");
}

bool parseListenCommand(std::string_view text, ListenCommand &command)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text.data(), int(text.size())));
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QString name = object.value(QStringLiteral("COMMAND")).toString();
    // A missing DATA, or one that is no string, reads as an empty string, which the check for a
    // leading "/" then refuses.
    const QString path = object.value(QStringLiteral("DATA")).toString();
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    if (name == QLatin1String("LISTEN"))
        command.kind = ListenCommand::Kind::Listen;
    else if (name == QLatin1String("IGNORE"))
        command.kind = ListenCommand::Kind::Ignore;
    else
        return false;
    command.path = path.toStdString();
    return true;
}
