/*
 * Checks names byte by byte and finds free ones by counting up from 2 until the caller's taken
 * says no.
 */
#include "boardname.h"

namespace zintoboard {

bool isBoardName(const std::string &name)
{
    // size() counts bytes and the ranges below are plain ASCII, so "é" in UTF-8 is refused under
    // every locale.
    if (name.empty() || name.size() > boardNameLimit)
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string boardNameRule()
{
    return "1 to " + std::to_string(boardNameLimit) + " characters of A-Z, a-z, 0-9, \"-\" and \"_\"";
}

std::string unusedBoardName(const std::string &name, const std::function<bool(const std::string &)> &taken)
{
    const std::string base = name.empty() ? std::string("board") : name;
    // There is no upper bound: the loop ends once taken returns false for some number.
    for (int n = 2;; ++n) {
        const std::string candidate = base + "-" + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace zintoboard
