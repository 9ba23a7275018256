#include <cstdio>

int main() {
  std::puts("usage: photo_scaler_cli [--mode width|height|fit|percent] FILE...");
  return 0;
}
