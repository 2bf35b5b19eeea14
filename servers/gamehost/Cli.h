#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace gamehost {

// The gamehost command line: serve (the default) or one operator command on the same --db.
// Returns the process exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gamehost
