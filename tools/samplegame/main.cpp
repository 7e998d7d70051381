// karvel-samplegame PREFIX_DIR: writes a Wine-style prefix with a small Deus Ex 2 and
// Thief 3 install, for trying Karvel where neither game is installed.
#include <cstring>
#include <iostream>
#include <string>

#include "tools/samplegame/samplegame.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::cerr << "usage: karvel-samplegame PREFIX_DIR\n"
                 "Writes a Wine prefix with sample Deus Ex 2 and Thief 3 installs; run Karvel\n"
                 "with WINEPREFIX=PREFIX_DIR to use it.\n";
    return argc == 2 ? 0 : 2;
  }
  std::string error;
  if (!karvel::samplegame::WriteSampleGame(argv[1], &error)) {
    std::cerr << "karvel-samplegame: " << error << '\n';
    return 1;
  }
  std::cout << "Sample games written to " << argv[1] << '\n';
  return 0;
}
