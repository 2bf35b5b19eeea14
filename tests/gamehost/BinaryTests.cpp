/*
 * Starts the built server as a child process and checks it from the outside: ready line, HTTP
 * answers, log and exit on SIGTERM. The child's stdout and stderr come back through two pipes. The
 * ready line has to be read first, because it carries the port that was picked for "--port 0". The
 * log is read after the child has exited, and the database is opened last to show that the account
 * outlived the process.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

// Reads one line from a pipe (blocking: the child writes it when it is ready).
std::string ReadLine(int fd) {
    // Reading one byte at a time leaves what follows the newline in the pipe for the next call.
    // End of file also ends the line.
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// Reads until end of file, which a pipe reports only when no process holds its write end any more.
std::string ReadAll(int fd) {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    return all;
}

TEST(BinaryTest, ServesLogsWithoutSecretsAndStopsCleanlyOnSigterm) {
    TempDir dir;
    std::ofstream(dir / "secret") << "binary-secret-0123456789\n";
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const std::string db = dir / "g.db", secret = dir / "secret", content = dir / "content";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // The argument list of execl must end in a null pointer, and the cast gives it the right
        // type for a variadic call.
        execl(GAMEHOST_BINARY, GAMEHOST_BINARY, "--port", "0", "--db", db.c_str(), "--secret-file",
              secret.c_str(), "--content", content.c_str(), "--verbose", "--min-version", "1.2",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit keeps the child from running on as a second copy of
        // the test program.
        _exit(127);
    }
    // The parent's own write ends must go, or ReadAll would still wait after the child has exited.
    close(out[1]);
    close(err[1]);

    const std::string ready = ReadLine(out[0]);
    const std::string prefix = "gamehost: serving on 127.0.0.1:";
    // rfind with position 0 matches only at the start, so this is a "starts with" check.
    ASSERT_EQ(ready.rfind(prefix, 0), 0u) << ready;
    const int port = std::stoi(ready.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    EXPECT_EQ(client.Get("/Vask/Version/Android")->body, "1.2");
    auto login = client.Post("/auth/login", R"({"id":"amy"})", "application/json");
    ASSERT_TRUE(login);
    const std::string token = Json::parse(login->body)["token"];
    auto add = client.Post("/api/QV_AddNewUser", {{"Authorization", "Bearer " + token}},
                           FullUser("amy", "SecretName").dump(), "application/json");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status, 200);

    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string log = ReadAll(err[0]);
    EXPECT_NE(log.find("POST /api/QV_AddNewUser 200"), std::string::npos) << log;
    // The part after the last dot is the signature, without which the rest of the token is no use
    // to a reader of the log.
    EXPECT_EQ(log.find(token.substr(token.rfind('.') + 1)), std::string::npos);
    EXPECT_EQ(log.find("SecretName"), std::string::npos);
    // The ready line was consumed above, so this is the second line the server printed.
    EXPECT_EQ(ReadLine(out[0]), "gamehost: stopped");
    close(out[0]);
    close(err[0]);

    // What it stored is there for the next start.
    std::string error;
    auto store = Store::Open(db, error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->GetUser("amy"));
}

}  // namespace
}  // namespace gamehost::test
