// The yardstick of the start-up benchmark: the least a C++ program that
// prints one line with iostream costs, linked as the standard library is.
#include <iostream>

int main() {
  std::cout << "hello 1.0.0.0\n";
  return 0;
}
