#pragma once
// The HTTP server with the limits a public service needs against slow or greedy clients:
// a deadline for the whole request line and headers and another for the whole body (a
// client sending a byte now and then cannot hold a worker), and a cap on the connections
// open from one address at a time (over it, "503" and close).
#include <httplib.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "servers/gamehost/ServerLimits.h"

namespace gamehost {

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ServerLimits limits) : m_Limits(limits) {}

private:
    bool process_and_close_socket(socket_t sock) override;
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    ServerLimits m_Limits;
    std::mutex m_Mutex;
    std::unordered_map<std::string, std::size_t> m_Open;
};

}  // namespace gamehost
