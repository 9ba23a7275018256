// Writes the manual page from the same rows as --help, at build time.
#include <fstream>
#include <iostream>

#include "arguments.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: photo_scaler_cli_man OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << photo_scaler::cli::manPage(PHOTO_SCALER_VERSION);
  out.close();
  return out ? 0 : 1;
}
