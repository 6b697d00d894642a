/*
 * Forwards each virtual method's arguments unchanged to one fixed-function OpenGL call, with no
 * state or checks of its own. getDefault returns a single function-local instance that every
 * unattached drawer shares.
 */
#include "framework/gui/TaOglFunctions.h"

using namespace juce::gl;

// All of these run on the OpenGL render thread.
void TaOglFunctions::color4ub(juce::uint8 r, juce::uint8 g, juce::uint8 b, juce::uint8 a) { glColor4ub(r, g, b, a); }
void TaOglFunctions::enable(GLenum capability) { glEnable(capability); }
void TaOglFunctions::disable(GLenum capability) { glDisable(capability); }
void TaOglFunctions::blendFunc(GLenum source, GLenum dest) { glBlendFunc(source, dest); }
void TaOglFunctions::lineWidth(float width) { glLineWidth(width); }
void TaOglFunctions::pointSize(float size) { glPointSize(size); }
void TaOglFunctions::begin(GLenum mode) { glBegin(mode); }
void TaOglFunctions::end() { glEnd(); }
void TaOglFunctions::vertex2f(float x, float y) { glVertex2f(x, y); }
void TaOglFunctions::texCoord2f(float s, float t) { glTexCoord2f(s, t); }
void TaOglFunctions::recti(int x1, int y1, int x2, int y2) { glRecti(x1, y1, x2, y2); }
void TaOglFunctions::loadIdentity() { glLoadIdentity(); }
void TaOglFunctions::pushMatrix() { glPushMatrix(); }
void TaOglFunctions::popMatrix() { glPopMatrix(); }
void TaOglFunctions::translatef(float x, float y, float z) { glTranslatef(x, y, z); }
// Textures are always bound to GL_TEXTURE_2D; no other target is reachable through this interface.
void TaOglFunctions::bindTexture(GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }

TaOglFunctions& TaOglFunctions::getDefault()
{
    // The instance is built on the first call; C++ makes that construction thread-safe.
    static TaOglFunctions s_functions;
    return s_functions;
}
