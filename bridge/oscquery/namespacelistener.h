#pragma once

#include <string>
#include <vector>

// Hears what changes in the OSCQuery namespace, on the pipeline's thread and
// in its turn: an implementation must hand the work on, never wait.
class NamespaceListener
{
public:
    virtual ~NamespaceListener() = default;

    // A node came; json describes it as GET answers it.
    virtual void pathAdded(const std::string &path, const std::string &json) = 0;
    virtual void pathRemoved(const std::string &path) = 0;
    // Values left the bridge under address (after conditioning).
    virtual void values(const std::string &address, const std::vector<float> &values) = 0;
};
