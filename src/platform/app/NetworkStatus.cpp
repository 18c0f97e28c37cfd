/*
 * Walks the system's interface list and stops at the first entry that qualifies; failing to get
 * the list counts as no network.
 */
#include "platform/app/NetworkStatus.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace quodra {

bool NetworkStatus::Reachable() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* it = interfaces; it && !reachable; it = it->ifa_next) {
        // An interface can be listed without an address, so this test must precede the read of
        // sa_family.
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK)) continue;
        const bool up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING);
        const int family = it->ifa_addr->sa_family;
        reachable = up && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(interfaces);
    return reachable;
}

}  // namespace quodra
