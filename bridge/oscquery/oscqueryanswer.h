#pragma once

#include <string>
#include <string_view>

class OscNamespace;

// What the server answers to a GET, whatever carries it: status, content
// type (empty with no body) and body.
struct QueryAnswer
{
    int status = 200;
    std::string contentType;
    std::string body;
};

// The answer to GET target: a node or one of its attributes as JSON, the
// server's HOST_INFO (JSON, given) at "/", the page (given) when a browser asks for "/"
// with HTML, 404 for a path outside the namespace, 204 for an attribute the
// node has not, 400 for a target parseQueryTarget refuses.
QueryAnswer answerQuery(const OscNamespace &space, const std::string &hostInfo, std::string_view target,
                        bool wantsHtml, std::string_view page);
