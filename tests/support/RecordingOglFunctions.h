/*
 * Implements TaOglFunctions by appending one text line per call to the public calls vector, in
 * call order and never clearing it. Each override formats its name and arguments into a line, and
 * named and vertices let a test filter those lines by prefix and parse vertex coordinates back
 * out.
 */
#pragma once

#include "framework/gui/TaOglFunctions.h"

#include <string>
#include <vector>

// Stands in for OpenGL: records every call as a line of text ("enable 3042",
// "vertex 10 0"), so a test sees exactly what the state cache and the drawing
// primitives send, without a context.
class RecordingOglFunctions : public TaOglFunctions
{
public:
    // Every recorded call in order; a test may read or clear it directly.
    std::vector<std::string> calls;

    // Calls whose text starts with prefix.
    std::vector<std::string> named(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // rfind from position 0 matches only at the start, so this is a prefix test.
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    // The vertices of every "vertex" call, in order.
    std::vector<juce::Point<float>> vertices() const
    {
        std::vector<juce::Point<float>> out;
        for (const auto& c : named("vertex "))
        {
            // A "vertex x y" line splits on spaces into three tokens; tokens 1 and 2 hold x and y.
            const auto tokens = juce::StringArray::fromTokens(juce::String(c), " ", "");
            out.push_back({ tokens[1].getFloatValue(), tokens[2].getFloatValue() });
        }
        return out;
    }

    void color4ub(juce::uint8 r, juce::uint8 g, juce::uint8 b, juce::uint8 a) override
    {
        // Colour components are recorded as decimal numbers 0 to 255.
        add("color " + num(r) + " " + num(g) + " " + num(b) + " " + num(a));
    }
    // GL enums are recorded as their decimal values, so tests compare against numbers such as
    // 3042.
    void enable(GLenum c) override { add("enable " + num(c)); }
    void disable(GLenum c) override { add("disable " + num(c)); }
    void blendFunc(GLenum s, GLenum d) override { add("blendFunc " + num(s) + " " + num(d)); }
    void lineWidth(float w) override { add("lineWidth " + num(w)); }
    void pointSize(float s) override { add("pointSize " + num(s)); }
    void begin(GLenum mode) override { add("begin " + num(mode)); }
    void end() override { add("end"); }
    void vertex2f(float x, float y) override { add("vertex " + num(x) + " " + num(y)); }
    void texCoord2f(float s, float t) override { add("texCoord " + num(s) + " " + num(t)); }
    void recti(int x1, int y1, int x2, int y2) override { add("rect " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2)); }
    void loadIdentity() override { add("loadIdentity"); }
    void pushMatrix() override { add("pushMatrix"); }
    void popMatrix() override { add("popMatrix"); }
    void translatef(float x, float y, float z) override { add("translate " + num(x) + " " + num(y) + " " + num(z)); }
    void bindTexture(GLuint name) override { add("bindTexture " + num(name)); }

private:
    void add(const std::string& s) { calls.push_back(s); }
    // Numbers are formatted by juce::String, so the text matches that class's conversion of the
    // value.
    template <typename T>
    static std::string num(T v) { return juce::String(v).toStdString(); }
};
