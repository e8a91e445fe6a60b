// The program of a link check (CMakeLists.txt): the library under test brings all the code.
int main() {
  return 0;
}
