#pragma once

// Frames drawn anywhere in this process, counted where every OpenGL window
// ends a frame: this program defines glXSwapBuffers itself (exported, so a
// plug-in bundle loaded later binds to it as well) and forwards each call to
// the library's own. A bundle with its own JUCE copy thus shows its frames
// without any hook of its own.
namespace SwapCounter
{
// Buffer swaps so far.
long count();

// False when the library's glXSwapBuffers cannot be found (nothing would draw).
bool isForwarding();
}
