// A stand-in for the system's resolver, preloaded (LD_PRELOAD) into a bridge
// process, so that tests do not depend on the machine's hosts file or DNS:
//   ZINTO_FAKE_RESOLVE  "NAME=ADDRESS,ADDRESS...": NAME answers these
//                       addresses in this order ("localhost=::1,127.0.0.1"
//                       as on a standard Debian)
//   ZINTO_FAKE_RESOLVE_DELAY_MS  every look-up of NAME takes this long (a
//                       resolver that stopped answering)
// Other names and numeric addresses go to the real getaddrinfo.
#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using GetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

GetAddrInfo real()
{
    static const auto function = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return function;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    const std::string rule = environment("ZINTO_FAKE_RESOLVE");
    const std::size_t equals = rule.find('=');
    if (!node || equals == std::string::npos || rule.compare(0, equals, node) != 0)
        return real()(node, service, hints, result);

    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(environment("ZINTO_FAKE_RESOLVE_DELAY_MS").c_str())));
    addrinfo numeric{};
    if (hints)
        numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    numeric.ai_family = AF_UNSPEC;
    // One real answer per address, chained in the rule's order; freeaddrinfo
    // frees entry by entry, so the chain is freed as one.
    addrinfo *first = nullptr;
    addrinfo **tail = &first;
    std::string rest = rule.substr(equals + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string address = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        addrinfo *found = nullptr;
        if (real()(address.c_str(), service, &numeric, &found) != 0)
            continue;
        *tail = found;
        while (*tail)
            tail = &(*tail)->ai_next;
    }
    *result = first;
    return first ? 0 : EAI_NONAME;
}
