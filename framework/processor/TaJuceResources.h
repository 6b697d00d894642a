#pragma once

// The embedded resource named exactly `name` (for example
// "FONT_FontText14_png" for resources/fonts/FONT_FontText14.png) and its
// length in bytes; null and a size of 0 for a null, empty or unknown name.
const char* BinaryData_getNamedResource(const char* name, int& size);
