#pragma once

#include "framework/gui/TaOglComponentUser.h"

// An image and its OpenGL texture name. The image is uploaded lazily at its
// first bind on the render thread, and again after the context has been
// re-created or the editor resized; the canvas keeps a registry of uploaded
// textures for that. A texture not drawn costs no OpenGL resources.
class TaOglComponentTexture : public TaOglComponentUser
{
public:
    TaOglComponentTexture() = default;
    ~TaOglComponentTexture() override;

    // Marks a different image for upload; the same image changes nothing.
    // Any thread: the render thread takes the image over at its next bind.
    void setImage(const juce::Image& image);
    // Loads an embedded PNG by name; an unknown name leaves the texture as it was.
    void setFromResource(const char* resourceName, bool unused = false);

    // Render thread: makes the texture current for drawing, uploading it first
    // when needed, and requests texturing and its blending.
    void glBindTexture(TaOglComponent* canvas);
    // Render thread: the whole image over r, top row at the top. Bind first.
    void glQuad(const juce::Rectangle<int>& r);
    // Render thread: the src rectangle of the image (image pixels) over dest.
    void glQuadSubTexture(const juce::Rectangle<int>& dest, const juce::Rectangle<int>& src);
    // Render thread: the size of the image the last bind took over.
    int getBoundImageWidth() const { return m_imageBound.getWidth(); }
    int getBoundImageHeight() const { return m_imageBound.getHeight(); }

    float m_fTexelWidth = 1.0f;
    float m_fTexelHeight = 1.0f;
    float m_fMaxTexCoordX = 1.0f;
    float m_fMaxTexCoordY = 1.0f;
    bool m_bSmooth = true;
    // The image handed over; written under m_csImage, which the render thread
    // takes only to copy it at a bind.
    juce::Image m_image;
    juce::CriticalSection m_csImage;
    GLuint m_nTextureId = 0;
    bool m_bBlend = true;
    GLenum m_nBlendSource = juce::gl::GL_SRC_ALPHA;
    GLenum m_nBlendDest = juce::gl::GL_ONE_MINUS_SRC_ALPHA;
    juce::String m_strName;

private:
    friend class TaOglComponent;

    void requestBind();
    void upload();

    // Render thread only: the image being drawn and uploaded.
    juce::Image m_imageBound;

    // The canvas whose registry lists this texture (it may differ from the
    // attached one after a detach); guarded by that canvas's texture lock.
    TaOglComponent* m_pRegisteredWith = nullptr;
    // JUCE keeps ARGB images premultiplied: such a texture blends with GL_ONE.
    bool m_bPremultiplied = false;
};
