/*
 * Maps one GET target to a status, a content type and a body, trying the special answers for "/"
 * before asking the namespace, whose Found result picks between 200, 204 and 404.
 */
#include "oscqueryanswer.h"

#include "oscnamespace.h"
#include "oscqueryrequest.h"

namespace {

constexpr char json[] = "application/json";

} // namespace

QueryAnswer answerQuery(const OscNamespace &space, const std::string &hostInfo, std::string_view target,
                        bool wantsHtml, std::string_view page)
{
    QueryTarget parsed;
    if (!parseQueryTarget(target, parsed))
        return {400, json, R"({"ERROR":"malformed request"})"};
    if (parsed.path == "/" && parsed.attribute.empty() && wantsHtml)
        return {200, "text/html; charset=utf-8", std::string(page)};
    // HOST_INFO has to be caught here: no node carries it, so describe() would report a missing
    // attribute.
    if (parsed.path == "/" && parsed.attribute == "HOST_INFO")
        return {200, json, hostInfo};
    std::string body;
    switch (space.describe(parsed.path, parsed.attribute, body)) {
    case OscNamespace::Found::NoNode:
        return {404, json, R"({"ERROR":"no such path"})"};
    case OscNamespace::Found::NoAttribute:
        return {204, {}, {}};
    case OscNamespace::Found::Node:
        break;
    }
    return {200, json, body};
}
