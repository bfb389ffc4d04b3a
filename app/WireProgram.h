#pragma once
// The composition root: registers every implementation of every lower interface, and owns
// the running program's parts in the order they start and end.
#include <memory>
#include <string>
#include <vector>

namespace zx {

class TApplication;
class TMainForm;

// Registers every implementation the program has into the lower libraries' interfaces: the
// processing modules (module factory, module type definitions, definition calls) and the
// load progress display over the progress form. main, the main-window tests, the benchmarks
// and the fuzz target call it; calling it again changes nothing.
void WireProgram();

// The running program, owned by main: the application, its forms and the loaded session.
// They end in the reverse order of their making, before the unit state they use goes at
// the end of the process.
class tProgram {
public:
    // Wires the program and shows the main form, which loads the session the first
    // argument names.
    explicit tProgram(const std::vector<std::string>& Arguments);
    ~tProgram();
    tProgram(const tProgram&) = delete;
    tProgram& operator=(const tProgram&) = delete;

    // The message loop until the main window closes; returns the exit status.
    int Run();

private:
    std::unique_ptr<TApplication> FApplication;
    TMainForm* FMainForm = nullptr;   // owned by the application
};

// main's body: the program with the arguments after its name. Without a display (and no
// platform asked for with QT_QPA_PLATFORM or "-platform") it prints why and returns
// NoDisplayExitStatus; "-platform name" is not passed on as a session to load.
int RunProgram(int argc, char** argv);

} // namespace zx
