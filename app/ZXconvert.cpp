// The converter program: one main window that loads a session and converts it for another
// console model. An optional argument names a session to load at start.
#include "app/WireProgram.h"

int main(int argc, char** argv) { return zx::RunProgram(argc, argv); }
