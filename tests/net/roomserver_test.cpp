// The roomserver program itself: serves a room over UDP, logs rooms and drops, and stops
// cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/net/scripted_peer.h"

#ifdef ROOMSERVER_PATH

namespace {

// Runs the program as a child process with its standard output on a pipe, and kills it if the test
// ends early.
class Process {
public:
    explicit Process(const std::string& path) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            // Port 0 lets the system choose a free one; the test learns it from the first line of
            // output.
            execl(path.c_str(), path.c_str(), "--port", "0", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and buffers copied from
            // the test process.
            _exit(127);
        }
        // While the parent held this end open, reading would never see the end of the output after
        // the child exits.
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Process() {
        // Once Stop has waited for the child, its process id may belong to another process.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    // Blocks until the program writes a line (or ends).
    std::string ReadLine() {
        char buf[512];
        if (!out_ || !fgets(buf, sizeof buf, out_)) return {};
        return buf;
    }
    // Returns the exit code, or -1 if a signal ended the program, so 0 proves that it handled
    // SIGTERM itself.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool exited_ = false;
};

TEST(RoomServer, ServesARoomLogsItAndStopsCleanly) {
    Process server(ROOMSERVER_PATH);
    std::string first = server.ReadLine();
    auto at = first.find("listening on 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << first;
    // 23 is the length of the text searched for, so the port starts right behind it.
    std::string port = first.substr(at + 23);
    port.erase(port.find_last_not_of("\r\n") + 1);

    net::ScriptedPeer a("A");
    ASSERT_TRUE(a.Connect("127.0.0.1:" + port, "1.0"));
    // The bound makes a server that never answers fail the test instead of hanging it.
    for (int i = 0; i < 200000 && a.Count("ConnectedToMaster") == 0; ++i) a.Pump();
    ASSERT_TRUE(a.JoinOrCreate("Room1"));
    for (int i = 0; i < 200000 && a.Count("JoinedRoom") == 0; ++i) a.Pump();
    ASSERT_EQ(a.Count("CreatedRoom"), 1u);
    EXPECT_NE(server.ReadLine().find("room opened: Room1"), std::string::npos);

    a.Net().LeaveRoom();
    a.Pump();
    EXPECT_NE(server.ReadLine().find("room closed: Room1"), std::string::npos);

    // A malformed message is logged with its reason and drops the peer.
    a.Net().SendRawForTest({0xEE}, net::Channel::Reliable);
    a.Pump();
    EXPECT_NE(server.ReadLine().find("dropped: unknown message kind"), std::string::npos);
    for (int i = 0; i < 200000 && a.Count("ConnectionLost") == 0; ++i) a.Pump();
    EXPECT_EQ(a.Last("ConnectionLost")->cause, int(net::Cause::MalformedMessage));

    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace

#endif
