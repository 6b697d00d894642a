/*
 * Tests FFTWindow, which builds a table of getLength() float gains for a window type when
 * constructed and multiplies that table into samples. A five-point table gives exactly the two
 * ends, the quarter points and the middle of each shape. A type value outside the enum gives an
 * all-zero table. applyWindow scales only the first min(length, buffer length) samples of each
 * channel and leaves the rest unchanged.
 */
#include "product/dsp/FFTWindow.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FFTWindow, TablesHoldTheirShapes)
{
    struct Case
    {
        int type;
        std::vector<float> expected; // five points: ends, quarters, middle
        float tolerance;
    };

    // In a five-point symmetric window the quarter points hold the constant term. For Hamming that
    // is 0.53836, and its ends are 0.53836 - 0.46164 = 0.07672. For Blackman the quarter points
    // are 0.42 - 0.08 = 0.34.
    const Case cases[] = {
        { FFTWindow::eRectangular,    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, 0.0f },
        { FFTWindow::eHamming,        { 0.07672f, 0.53836f, 1.0f, 0.53836f, 0.07672f }, 1e-6f },
        { FFTWindow::eHann,           { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f }, 1e-7f },
        { FFTWindow::eBlackman,       { 0.0f, 0.34f, 1.0f, 0.34f, 0.0f }, 1e-6f },
        { FFTWindow::eBlackmanHarris, { 0.00006f, 0.21747f, 1.0f, 0.21747f, 0.00006f }, 1e-6f },
        { 7,                          { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f },
        { -1,                         { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const FFTWindow window(5, static_cast<FFTWindow::EWindowType>(c.type));

        ASSERT_EQ(window.getLength(), 5);
        for (int n = 0; n < 5; ++n)
            EXPECT_NEAR(window.getTable()[n], c.expected[static_cast<size_t>(n)], c.tolerance) << "point " << n;
    }
}

TEST(FFTWindow, OnePointWindowPassesTheSampleAndEmptyOnesAreHarmless)
{
    // A one-point window is 1 even for Hann, whose formula gives 0 at its ends, so a single sample
    // passes through unchanged.
    EXPECT_EQ(FFTWindow(1, FFTWindow::eHann).getTable()[0], 1.0f);
    EXPECT_EQ(FFTWindow(1, FFTWindow::eRectangular).getTable()[0], 1.0f);

    FFTWindow empty(0, FFTWindow::eHann);
    juce::AudioBuffer<float> buffer(1, 4);
    buffer.clear();
    buffer.setSample(0, 0, 1.0f);
    // A zero-length window leaves the buffer unchanged through both overloads.
    empty.applyWindow(buffer);
    empty.applyWindow(buffer.getWritePointer(0));
    EXPECT_EQ(buffer.getSample(0, 0), 1.0f);
}

TEST(FFTWindow, ApplyWindowScalesOnlyTheWindowedSpanOfEveryChannel)
{
    const FFTWindow window(5, FFTWindow::eHann);

    juce::AudioBuffer<float> longer(2, 8);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8; ++i)
            longer.setSample(ch, i, ch == 0 ? 2.0f : -4.0f);

    window.applyWindow(longer);

    const float hann[] = { 0.0f, 0.5f, 1.0f, 0.5f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8; ++i)
        {
            const float original = ch == 0 ? 2.0f : -4.0f;
            EXPECT_NEAR(longer.getSample(ch, i), i < 5 ? original * hann[i] : original, 1e-6f) << ch << "/" << i;
        }

    // A buffer shorter than the window gets as much of the window as it has room for.
    juce::AudioBuffer<float> shorter(1, 3);
    for (int i = 0; i < 3; ++i)
        shorter.setSample(0, i, 1.0f);

    window.applyWindow(shorter);
    EXPECT_NEAR(shorter.getSample(0, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(shorter.getSample(0, 2), 1.0f, 1e-6f);

    float samples[] = { 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f };
    // The pointer overload scales as many samples as the table has, here five, so samples[5] keeps
    // its value.
    window.applyWindow(samples);
    EXPECT_NEAR(samples[1], 1.5f, 1e-6f);
    EXPECT_EQ(samples[5], 3.0f);
}

TEST(FFTWindow, RegeneratingKeepsTheSameTable)
{
    FFTWindow window(1024, FFTWindow::eBlackmanHarris);
    // The first table is copied before regenerating, so the comparison is not made against the
    // same memory that generateAndCacheWindow writes to.
    const std::vector<float> first(window.getTable(), window.getTable() + 1024);

    window.generateAndCacheWindow();
    EXPECT_EQ(std::vector<float>(window.getTable(), window.getTable() + 1024), first);
    EXPECT_NEAR(first[512], 1.0f, 1e-5f) << "even lengths peak next to the middle";
}
