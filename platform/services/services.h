#pragma once
// Local stand-ins for the outside services the game talks to. Each is process-wide, does
// its work on the main thread (except the analytics readiness check) and leaves effects
// that tests and a developer can see: files in the data directory, lists, log lines.
#include <functional>
#include <string>

namespace services {

// Where the services keep their files; defaults to the application's data path.
void SetDataDir(std::string dir);
std::string DataDir();

// Delivers what is due to the main thread. Registered with the engine frame loop; tests
// without the frame loop may call it directly.
void Poll();

// Back to a fresh process: every service forgets its state and handlers. Runs on the
// engine reset.
void Reset();

namespace detail {
// Runs `fn` in a later Poll, no earlier than `delaySeconds` of unscaled time from now.
void Later(double delaySeconds, std::function<void()> fn);
double Now();
void Hook();
// Writes the whole file through a temporary one, so a crash never leaves half a file.
bool WriteFileAtomically(const std::string& path, const std::string& text);
}  // namespace detail

}  // namespace services
