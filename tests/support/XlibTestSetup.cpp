#include "support/XlibTestSetup.h"

// Xlib's macros (None, Bool, ...) clash with other headers: keep it alone here.
#include <X11/Xlib.h>

namespace
{
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}
}

void prepareXlibForTests()
{
    static const bool done = [] {
        XInitThreads();
        XSetErrorHandler(ignoreXErrors);
        return true;
    }();
    (void) done;
}
