// Whether the machine has a network to reach: some interface other than the loopback
// one is up and has an address. It says nothing about a particular server.
#pragma once

namespace quodra {

class NetworkStatus {
public:
    static bool Reachable();
};

}  // namespace quodra
