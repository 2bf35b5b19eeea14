/*
 * Hands the arguments after the program name to RunCli and returns its result.
 */
#include <iostream>

#include "servers/gamehost/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return gamehost::RunCli(args, std::cout, std::cerr);
}
