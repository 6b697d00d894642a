/*
 * Keeps an image and its OpenGL texture name in step across two threads. setImage and
 * setFromResource store a new image under m_csImage and raise m_bNeedsUpload. On the render
 * thread, glBindTexture takes that image over, deletes the old name, generates and registers a new
 * one, and uploads the pixels. upload converts the image's pixel format and row stride into what
 * glTexImage2D accepts. requestBind writes texturing and blending into the canvas's requested
 * state rather than calling OpenGL for them, and glQuad and glQuadSubTexture apply that state
 * before drawing. The destructor takes the texture out of the registry of the canvas it is
 * registered with.
 */
#include "framework/gui/TaOglComponentTexture.h"

#include "framework/processor/TaJuceResources.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"

#include <vector>

using namespace juce::gl;

TaOglComponentTexture::~TaOglComponentTexture()
{
    // The name goes back to the canvas, which deletes it on the render thread:
    // controls rebuilt again and again must not leave their textures behind.
    if (auto* canvas = m_pRegisteredWith)
    {
        const juce::ScopedLock sl(canvas->m_csTextureLock);
        // The pointer is read again under the lock, because the first read was taken without it.
        if (m_pRegisteredWith != nullptr)
            canvas->unregisterTextureLocked(this, true);
    }
}

void TaOglComponentTexture::setImage(const juce::Image& image)
{
    const juce::ScopedLock sl(m_csImage);
    // juce::Image equality compares the shared pixel data, so handing over the same image object
    // again raises no upload.
    if (image == m_image)
        return;
    m_image = image;
    // The flag is raised inside the lock together with the image, so glBindTexture never copies
    // the new image without also seeing the request.
    m_bNeedsUpload = true;
}

void TaOglComponentTexture::setFromResource(const char* resourceName, bool)
{
    int size = 0;
    const auto* data = BinaryData_getNamedResource(resourceName, size);
    if (data == nullptr)
        return;
    m_strName = resourceName;
    // Data that does not decode gives an image of zero size; the next bind then drops any old
    // texture and draws nothing.
    setImage(juce::ImageFileFormat::loadFrom(data, (size_t) size));
}

// Render thread.
void TaOglComponentTexture::glBindTexture(TaOglComponent* canvas)
{
    if (canvas == nullptr)
        return;
    // A canvas bind to the editor this object already has returns from setEditor at once.
    setEditor(canvas->m_pEditor);

    bool needsUpload = false;
    {
        // The message thread may hand a new image over at any time: the image
        // and its upload request are taken together, so none is lost.
        const juce::ScopedLock sl(m_csImage);
        // exchange reads and clears the request in one step, so a request raised after this point
        // survives for the next bind.
        needsUpload = m_bNeedsUpload.exchange(false);
        if (needsUpload)
            m_imageBound = m_image;
    }

    const bool active = canvas->isContextActive();
    // When attached but without a current context, the request is raised again so a later bind
    // with an active context still uploads.
    if (m_pOglComponent != nullptr && ! active)
    {
        if (needsUpload)
            m_bNeedsUpload = true;
        return;
    }

    // The common case: the texture is already uploaded and unchanged, so it is only bound.
    if (m_nTextureId != 0 && ! needsUpload)
    {
        requestBind();
        return;
    }

    // This is a re-upload. The old name leaves the registry with false, unlike the destructor's
    // true, because this method deletes it itself just below.
    if (m_nTextureId != 0)
    {
        {
            const juce::ScopedLock sl(canvas->m_csTextureLock);
            if (m_pRegisteredWith != nullptr)
                m_pRegisteredWith->unregisterTextureLocked(this, false);
        }
        // This is reachable only when not attached, given the check above. The old name is kept
        // and bound again instead of deleted.
        if (! active)
        {
            requestBind();
            return;
        }
        glDeleteTextures(1, &m_nTextureId);
        m_nTextureId = 0;
    }

    // An empty image leaves the name at 0, so glQuad and glQuadSubTexture draw nothing.
    if (m_imageBound.getWidth() < 1 || m_imageBound.getHeight() < 1)
        return;
    // For example, a 256 x 128 image gives texels 0.00390625 wide and 0.0078125 high.
    m_fTexelWidth = 1.0f / (float) m_imageBound.getWidth();
    m_fTexelHeight = 1.0f / (float) m_imageBound.getHeight();
    if (! active)
        return;

    glGenTextures(1, &m_nTextureId);
    // With name 0 nothing is registered or bound, and the next bind tries again only if a new
    // image arrives.
    if (m_nTextureId == 0)
    {
        juce::Logger::outputDebugString("ERROR: generateTexture failed");
        return;
    }
    // The texture is registered before uploading, so the canvas already lists it once it holds
    // pixels.
    canvas->registerTexture(this);
    // It is bound first because glTexImage2D and glTexParameteri in upload act on the bound
    // texture.
    gl().bindTexture(m_nTextureId);
    upload();
    requestBind();
}

// Render thread, with the context active and this texture bound.
void TaOglComponentTexture::upload()
{
    const int width = m_imageBound.getWidth();
    const int height = m_imageBound.getHeight();
    const juce::Image::BitmapData bitmap(m_imageBound, juce::Image::BitmapData::readOnly);

    GLenum format = GL_BGRA;
    GLint internalFormat = GL_RGBA;
    m_bPremultiplied = false;
    switch (m_imageBound.getFormat())
    {
        case juce::Image::SingleChannel:
            // An alpha-only texture: the current colour gives it its colour.
            format = GL_ALPHA;
            internalFormat = GL_ALPHA;
            break;
        case juce::Image::RGB:
            format = GL_BGR;
            break;
        case juce::Image::ARGB:
            // With m_bDropAlpha set, a 4-byte pixel is repacked below into its first three bytes,
            // and blending sees an opaque texture.
            format = m_bDropAlpha ? GL_BGR : GL_BGRA;
            m_bPremultiplied = ! m_bDropAlpha;
            break;
        default:
            break;
    }

    std::vector<juce::uint8> packed;
    const juce::uint8* pixels = bitmap.data;
    const int srcStride = bitmap.pixelStride;
    // The byte size of one uploaded pixel: BGR is 3, ALPHA is 1, BGRA is 4.
    const int dstStride = (format == GL_BGR) ? 3 : (format == GL_ALPHA ? 1 : 4);
    // GL_UNPACK_ROW_LENGTH counts whole pixels, so a line stride that is not a multiple of the
    // pixel stride cannot be described to OpenGL. For example, 3-byte pixels on 32-byte lines
    // leave a remainder of 2, and the image is repacked.
    if (srcStride != dstStride || bitmap.lineStride % srcStride != 0)
    {
        // Repack tightly: drops the alpha byte, or evens out an odd line stride.
        packed.resize((size_t) (width * height * dstStride));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(&packed[(size_t) ((y * width + x) * dstStride)], bitmap.getPixelPointer(x, y), (size_t) dstStride);
        pixels = packed.data();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    else
    {
        // For example, a 1024-byte line of 4-byte pixels gives a row length of 256, so OpenGL
        // skips any padding past the image width itself.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.lineStride / srcStride);
    }
    // Tight rows need not start on 4-byte boundaries; a 5-pixel BGR row is 15 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLint filter = m_bSmooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // The unpack state goes back to OpenGL's defaults of 0 and 4, so other uploads in this context
    // are unaffected.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Render thread.
void TaOglComponentTexture::requestBind()
{
    // Without a canvas there is no requested state to write, and nothing is bound.
    if (m_pOglComponent == nullptr)
        return;
    auto& requested = m_pOglComponent->m_oglStateRequested;
    requested.texture2D = true;
    requested.blend = m_bBlend;
    if (m_bBlend)
    {
        // Premultiplied texels would be multiplied by their alpha a second
        // time with GL_SRC_ALPHA, darkening every soft edge.
        requested.blendSource = (m_bPremultiplied && m_nBlendSource == GL_SRC_ALPHA) ? GLenum(GL_ONE) : m_nBlendSource;
        requested.blendDest = m_nBlendDest;
    }
    // The texture is bound directly, not through the state cache.
    gl().bindTexture(m_nTextureId);
}

// Render thread.
void TaOglComponentTexture::glQuad(const juce::Rectangle<int>& r)
{
    // Returns without drawing when no texture was ever uploaded.
    if (m_nTextureId == 0)
        return;
    oglStateApply();
    const float x = (float) r.getX(), y = (float) r.getY(), right = (float) r.getRight(), bottom = (float) r.getBottom();
    auto& f = gl();
    // Texture row 0 is the image's top line, so t = 0 goes with the top edge. Corners run
    // bottom-left, top-left, top-right, bottom-right.
    f.begin(GL_QUADS);
    f.texCoord2f(0.0f, m_fMaxTexCoordY);
    f.vertex2f(x, bottom);
    f.texCoord2f(0.0f, 0.0f);
    f.vertex2f(x, y);
    f.texCoord2f(m_fMaxTexCoordX, 0.0f);
    f.vertex2f(right, y);
    f.texCoord2f(m_fMaxTexCoordX, m_fMaxTexCoordY);
    f.vertex2f(right, bottom);
    f.end();
}

// Render thread.
void TaOglComponentTexture::glQuadSubTexture(const juce::Rectangle<int>& dest, const juce::Rectangle<int>& src)
{
    if (m_nTextureId == 0)
        return;
    oglStateApply();
    // Image pixels are scaled into 0..1 texture units. For example, a 64-wide image with src x
    // from 16 to 32 gives s from 0.25 to 0.5.
    const float iw = m_imageBound.getWidth() > 0 ? 1.0f / (float) m_imageBound.getWidth() : 0.0f;
    const float ih = m_imageBound.getHeight() > 0 ? 1.0f / (float) m_imageBound.getHeight() : 0.0f;
    const float s0 = (float) src.getX() * iw, s1 = (float) src.getRight() * iw;
    const float t0 = (float) src.getY() * ih, t1 = (float) src.getBottom() * ih;
    const float x = (float) dest.getX(), y = (float) dest.getY();
    const float right = (float) dest.getRight(), bottom = (float) dest.getBottom();
    auto& f = gl();
    f.begin(GL_QUADS);
    f.texCoord2f(s0, t1);
    f.vertex2f(x, bottom);
    f.texCoord2f(s0, t0);
    f.vertex2f(x, y);
    f.texCoord2f(s1, t0);
    f.vertex2f(right, y);
    f.texCoord2f(s1, t1);
    f.vertex2f(right, bottom);
    f.end();
}
