// The converter program: one main window that loads a session and converts it for another
// console model. An optional argument names a session to load at start.
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "session/MainUnit.h"

int main(int argc, char** argv) {
    using namespace zx;
    Application().Initialize();
    Application().Title = "Corvex ZX Session Conversion";
    for (int i = 1; i < argc; ++i) MainUnit().Arguments.emplace_back(argv[i]);
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    form->Show();
    Application().Run();
    return 0;
}
