#pragma once

#include <JuceHeader.h>

// The fixed-function OpenGL calls that the canvas's state cache and the drawing
// primitives make, behind one virtual interface: the default forwards to
// OpenGL, and tests put a recorder in its place to see exactly which calls a
// drawing produces without needing a context.
class TaOglFunctions
{
public:
    virtual ~TaOglFunctions() = default;

    // State.
    virtual void color4ub(juce::uint8 r, juce::uint8 g, juce::uint8 b, juce::uint8 a);
    virtual void enable(GLenum capability);
    virtual void disable(GLenum capability);
    virtual void blendFunc(GLenum source, GLenum dest);
    virtual void lineWidth(float width);
    virtual void pointSize(float size);

    // Geometry.
    virtual void begin(GLenum mode);
    virtual void end();
    virtual void vertex2f(float x, float y);
    virtual void texCoord2f(float s, float t);
    virtual void recti(int x1, int y1, int x2, int y2);

    // Matrices.
    virtual void loadIdentity();
    virtual void pushMatrix();
    virtual void popMatrix();
    virtual void translatef(float x, float y, float z);

    virtual void bindTexture(GLuint name);

    // The instance that calls OpenGL; shared, it holds no state.
    static TaOglFunctions& getDefault();
};
