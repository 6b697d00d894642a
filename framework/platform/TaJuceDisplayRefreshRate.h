#pragma once

// The refresh rate of the main display in Hz, or 0 where it cannot be read.
// Read once per process: it asks the display server.
double TaJuceGetDisplayRefreshRateHz();
