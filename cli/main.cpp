/*
 * Runs RunCli on the arguments after the program name and the standard streams.
 */
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return karvel::cli::RunCli(args, std::cout, std::cerr);
}
