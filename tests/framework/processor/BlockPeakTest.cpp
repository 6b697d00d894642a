#include "framework/processor/BlockPeak.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
float modelAbsolute(const std::vector<float>& x, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(x[(size_t) i]));
    return peak;
}

float modelHalfSum(const std::vector<float>& a, const std::vector<float>& b, int n, float sign)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::abs((a[(size_t) i] + sign * b[(size_t) i]) * 0.5f));
    return peak;
}
}

// The lanes of the scan, their merge and the tail after the last whole group
// each hold the peak in some case: every length up to a few groups, with the
// loudest sample moved to every place, of either sign.
TEST(BlockPeak, MatchesAPlainScanWhereverThePeakSits)
{
    juce::Random random(11);
    for (int n = 0; n <= 70; ++n)
        for (int at = 0; at < juce::jmax(1, n); ++at)
            for (float loudest : { 0.9f, -0.9f, 1.0e30f, -std::numeric_limits<float>::infinity() })
            {
                std::vector<float> a((size_t) n + 1), b((size_t) n + 1);
                for (int i = 0; i < n; ++i)
                {
                    a[(size_t) i] = random.nextFloat() - 0.5f;
                    b[(size_t) i] = random.nextFloat() - 0.5f;
                }
                if (n > 0)
                    a[(size_t) at] = loudest;

                ASSERT_EQ(BlockPeak::absolute(a.data(), n), modelAbsolute(a, n)) << n << " samples, peak at " << at;
                for (float sign : { 1.0f, -1.0f })
                    ASSERT_EQ(BlockPeak::ofHalfSum(a.data(), b.data(), n, sign), modelHalfSum(a, b, n, sign))
                        << n << " samples, peak at " << at << ", sign " << sign;
            }
}

// The meters' scan fused into a copy: every sample lands in the destination
// unchanged and the peak is the plain scan's, for every length and position.
TEST(BlockPeak, TheCopyingScanCopiesExactlyAndMatchesThePlainScan)
{
    juce::Random random(12);
    for (int n = 0; n <= 70; ++n)
        for (int at = 0; at < juce::jmax(1, n); ++at)
            for (float loudest : { 0.9f, -0.9f, -std::numeric_limits<float>::infinity() })
            {
                std::vector<float> source((size_t) n + 1), dest((size_t) n + 1, 7.0f);
                for (int i = 0; i < n; ++i)
                    source[(size_t) i] = random.nextFloat() - 0.5f;
                if (n > 0)
                    source[(size_t) at] = loudest;

                ASSERT_EQ(BlockPeak::absoluteWhileCopying(source.data(), dest.data(), n), modelAbsolute(source, n))
                    << n << " samples, peak at " << at;
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(dest[(size_t) i], source[(size_t) i]) << n << " samples, index " << i;
                ASSERT_EQ(dest[(size_t) n], 7.0f) << "written past the end, " << n << " samples";
            }
}
