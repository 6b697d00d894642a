/*
 * Copies a screen area into an RGBA frame through a short-lived X connection. The area is clipped
 * to the root window, the pixels are read in one XGetImage call, and each channel is scaled from
 * its visual mask to 0 to 255. toImage turns a frame into a juce::Image for saving or comparing.
 */
#include "support/ScreenGrabber.h"

// Xlib comes after JUCE: its macros (None, Bool, ...) would break JUCE's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

GrabbedFrame ScreenGrabber::grab(juce::Rectangle<int> area)
{
    GrabbedFrame frame;
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return frame;

    const auto root = DefaultRootWindow(display);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes(display, root, &rootAttributes);
    // Clipping to the root window keeps XGetImage within the screen; an area wholly off it becomes
    // empty and gives an empty frame.
    area = area.getIntersection({ 0, 0, rootAttributes.width, rootAttributes.height });

    // The server must have drawn everything sent before the grab.
    XSync(display, 0);
    auto* image = area.isEmpty() ? nullptr
                                 : XGetImage(display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (image != nullptr)
    {
        frame.width = area.getWidth();
        frame.height = area.getHeight();
        frame.rgba.resize((size_t) (frame.width * frame.height * 4));
        // Finds the lowest set bit of the mask and scales that field to 0 to 255.
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0)
                return (juce::uint8) 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const auto max = mask >> shift;
            // For a mask of 0xF800 the shift is 11 and max is 31, so a full field of 31 gives 255;
            // for 0xFF0000 the value passes through unchanged.
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / max);
        };
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const auto pixel = XGetPixel(image, x, y);
                auto* p = &frame.rgba[(size_t) ((y * frame.width + x) * 4)];
                p[0] = channel(pixel, image->red_mask);
                p[1] = channel(pixel, image->green_mask);
                p[2] = channel(pixel, image->blue_mask);
                // Alpha is always opaque; the screen has no transparency to read.
                p[3] = 255;
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return frame;
}

juce::Image ScreenGrabber::toImage(const GrabbedFrame& frame)
{
    // An empty frame still gives a 1 x 1 image, since a juce::Image needs a positive size; the
    // loops then write nothing.
    juce::Image image(juce::Image::RGB, juce::jmax(1, frame.width), juce::jmax(1, frame.height), true);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            image.setPixelAt(x, y, frame.at(x, y));
    return image;
}
