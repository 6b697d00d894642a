/*
 * Reports the refresh rate of the display on Linux, and 0 elsewhere or when it cannot be read.
 * readRefreshRateHz loads the X11 and XRandR libraries, resolves every function it uses and opens
 * the default display. It then takes the primary output, or else the first output with a CRTC, and
 * computes the rate from the timings of that CRTC's current mode. TaJuceGetDisplayRefreshRateHz
 * reads this once per process and returns the cached value.
 */
#include "framework/platform/TaJuceDisplayRefreshRate.h"

#if defined(__linux__)
// No JUCE here: Xlib's names clash with JUCE's. The libraries are opened at
// run time, as JUCE does, so the plug-in gains no link dependency.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

namespace
{
double readRefreshRateHz()
{
    // Both libraries are opened every time and closed at the end whether or not any call
    // succeeded.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    void* xrandr = dlopen("libXrandr.so.2", RTLD_LAZY | RTLD_LOCAL);
    double rate = 0.0;
    if (x11 != nullptr && xrandr != nullptr)
    {
        auto openDisplay = (Display* (*)(const char*)) dlsym(x11, "XOpenDisplay");
        auto closeDisplay = (int (*)(Display*)) dlsym(x11, "XCloseDisplay");
        auto defaultRoot = (Window (*)(Display*)) dlsym(x11, "XDefaultRootWindow");
        auto getResources = (XRRScreenResources* (*)(Display*, Window)) dlsym(xrandr, "XRRGetScreenResourcesCurrent");
        auto freeResources = (void (*)(XRRScreenResources*)) dlsym(xrandr, "XRRFreeScreenResources");
        auto getPrimary = (RROutput (*)(Display*, Window)) dlsym(xrandr, "XRRGetOutputPrimary");
        auto getOutput = (XRROutputInfo* (*)(Display*, XRRScreenResources*, RROutput)) dlsym(xrandr, "XRRGetOutputInfo");
        auto freeOutput = (void (*)(XRROutputInfo*)) dlsym(xrandr, "XRRFreeOutputInfo");
        auto getCrtc = (XRRCrtcInfo* (*)(Display*, XRRScreenResources*, RRCrtc)) dlsym(xrandr, "XRRGetCrtcInfo");
        auto freeCrtc = (void (*)(XRRCrtcInfo*)) dlsym(xrandr, "XRRFreeCrtcInfo");

        // Every one of the ten functions must resolve; if any is missing, no display is opened and
        // the rate stays 0.
        Display* display = (openDisplay != nullptr && closeDisplay != nullptr && defaultRoot != nullptr
                            && getResources != nullptr && freeResources != nullptr && getPrimary != nullptr
                            && getOutput != nullptr && freeOutput != nullptr && getCrtc != nullptr && freeCrtc != nullptr)
                               ? openDisplay(nullptr)
                               : nullptr;
        if (display != nullptr)
        {
            const Window root = defaultRoot(display);
            if (XRRScreenResources* resources = getResources(display, root))
            {
                // The primary output, else the first one that shows a picture.
                RROutput chosen = getPrimary(display, root);
                // Index 0 tries the primary output, and 1..noutput try outputs[i - 1], so the list
                // holds noutput + 1 candidates. The search stops at the first nonzero rate.
                for (int i = 0; i <= resources->noutput && rate == 0.0; ++i)
                {
                    const RROutput output = i == 0 ? chosen : resources->outputs[i - 1];
                    // A primary output of 0 means none was set, and the list is searched instead.
                    if (output == 0)
                        continue;
                    XRROutputInfo* info = getOutput(display, resources, output);
                    if (info == nullptr)
                        continue;
                    // An output without a CRTC is driving no picture and is passed over.
                    if (info->crtc != 0)
                        if (XRRCrtcInfo* crtc = getCrtc(display, resources, info->crtc))
                        {
                            for (int m = 0; m < resources->nmode; ++m)
                            {
                                const XRRModeInfo& mode = resources->modes[m];
                                if (mode.id == crtc->mode && mode.hTotal > 0 && mode.vTotal > 0)
                                    rate = (double) mode.dotClock / ((double) mode.hTotal * (double) mode.vTotal);
                            }
                            freeCrtc(crtc);
                        }
                    freeOutput(info);
                }
                freeResources(resources);
            }
            closeDisplay(display);
        }
    }
    // The libraries are closed only after all X resources are freed and the display is closed.
    if (xrandr != nullptr)
        dlclose(xrandr);
    if (x11 != nullptr)
        dlclose(x11);
    // Anything outside what displays offer is a misreading.
    return (rate >= 20.0 && rate <= 500.0) ? rate : 0.0;
}
} // namespace

double TaJuceGetDisplayRefreshRateHz()
{
    // The value is read on the first call only, so a later mode change is not seen.
    static const double rate = readRefreshRateHz();
    return rate;
}
#else
// 0 tells the caller the rate is unknown on this platform.
double TaJuceGetDisplayRefreshRateHz()
{
    return 0.0;
}
#endif
