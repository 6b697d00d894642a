#pragma once

#include <JuceHeader.h>

// Everything that differs between operating systems, in one place: folders,
// words that describe the machine, and handing a link or file to the desktop.
// Porting the framework means touching this folder only.
namespace TaJucePlatform
{
// Operating-system word of log lines and web queries ("Linux" here).
juce::String getOperatingSystemWord();

// Processor architecture of this machine as the kernel names it ("x86_64", "aarch64").
juce::String getArchitectureWord();

// Human-readable processor description ("model name" of /proc/cpuinfo), or empty.
juce::String getProcessorDescription();

// Folder of the maker's per-user files: ~/.config/TAVIK Audio.
juce::File getUserVendorFolder();

// Root of read-only installed data (presets, manual): /opt on Linux, where
// another platform has /Library.
juce::File getInstalledDataRoot();

// The user's log folder (the application log lives under "TAVIK Audio" in it).
juce::File getUserLogFolder();

// The user's documents folder.
juce::File getUserDocumentsFolder();

// Puts `source` in place of `target` in one step (rename), so `target` is at
// every moment either the old or the new file. Both must be on one file system.
bool replaceFileAtomically(const juce::File& source, const juce::File& target);

// True for a regular file (after following links): not a folder, device or pipe.
bool isRegularFile(const juce::File& file);

// The argument list that opens a URL or a file with the desktop's default
// application: the opener program, then the target as one argument.
juce::StringArray getOpenCommand(const juce::String& urlOrPath);

// Starts a program from an argument list (the first entry names the program,
// looked up in PATH), never through a shell, and does not wait for it; the
// child is reaped in the background once it ends. False when the program
// cannot be executed (missing, not executable).
bool startProcess(const juce::StringArray& arguments);

// Opens a URL or a file with the desktop's default application. The target is
// passed as one argument to the opener, never through a shell.
bool openWithDefaultApplication(const juce::String& urlOrPath);
}
