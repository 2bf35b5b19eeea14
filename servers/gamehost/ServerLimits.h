#pragma once

#include <chrono>
#include <cstddef>

namespace gamehost {

// What one client may hold of the server: time to send its request, and connections.
struct ServerLimits {
    std::chrono::milliseconds headerTimeout{10000};  // the request line and all headers
    std::chrono::milliseconds bodyTimeout{10000};    // the whole body
    std::size_t maxConnectionsPerAddress = 32;
};

}  // namespace gamehost
