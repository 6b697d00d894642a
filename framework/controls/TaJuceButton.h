#pragma once

#include "framework/controls/TaJuceControlWithHelpers.h"
#include "framework/controls/TaJuceMultiGradientHelper.h"

// The general clickable control. A click turns into a new value: a plain
// toggle, a fixed value n stored as n / 1000 (optionally deselected by a
// second click), a cycle through a range of such values, or a momentary
// press that is 1 while held. It holds per-state colours, captions, images
// and overlay images, can open a web address on click and flash its images.
class TaJuceButton : public TaJuceControlWithHelpers
{
public:
    explicit TaJuceButton(const juce::String& name);
    ~TaJuceButton() override;

    // The caption of a state (or all four), drawn without an image.
    void setText(const juce::String& text, EImage state);
    // The caption of a state (or all four), drawn over the image if any.
    void setTextWithImage(const juce::String& text, EImage state);
    void setTextColour(const juce::Colour& colour, EImage state);
    void setStandardOnOffColours();
    // Swaps the on and off images (and their hover variants).
    void invertAllImages();
    juce::String getText(EImage state) const;
    juce::Colour getButtonColour(EImage state) const;

    // 0 (off) or 1 (on).
    virtual EImage getCurrentImageNum() const;
    virtual void setButtonColour(const juce::Colour& colour, EImage state);
    // Render thread: the state image over the button.
    virtual void renderButton();
    // Render thread: the state's overlay image, placed by its flags.
    virtual void renderOverlay();
    virtual void paintButton(juce::Graphics& g, bool);
    virtual void paintOverlay(juce::Graphics&) {}

    // Render thread.
    void render(int elapsedMs) override;
    juce::String getTypeName() const override { return "TaJuceButton"; }
    void paint(juce::Graphics& g) override;
    void valueChanged() override;
    void readOnlyChanged() override;
    void updateDisplay() override;
    void editEnded() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Also while it flashes or its caption pulses.
    bool isPictureAnimating() const override;

    // The value a click gives, from the current value.
    float getValueAfterClick() const;

    bool m_bMomentary = false;
    bool m_bTextOnly = false;
    juce::Colour m_colButton[4];
    juce::Colour m_colText[4];
    juce::Colour m_colOverlay[4];
    juce::String m_strText[4];
    int m_nValueWhenOn = -1;
    bool m_bToggleBack = false;
    int m_nCycleFirst = 0, m_nCycleLast = 0;
    juce::String m_strUrl;
    TaOglComponentTexture m_texOverlay[4];
    juce::Point<int> m_ptOverlayOffset[4];
    juce::Point<int> m_ptImageOffset[4];
    int m_nOverlayPlacement[4] = { 0, 0, 0, 0 };
    bool m_bShowOverlay[4] = { false, false, false, false };
    int m_nFlashPeriodMs = 0;
    bool m_bFlashing = false;
    bool m_bImagesInverted = false;
    float m_fFlashDuty = 0.5f;
    std::atomic<bool> m_bTextFade { false };
    float m_fTextPulseAlpha = 1.0f; // render thread
    std::atomic<float> m_fTextPulseAlphaDrawn { 1.0f }; // what the last frame drew, for the message thread
    // Held for the whole render, and by the message thread while it changes
    // what render reads (colours, captions, images).
    juce::CriticalSection m_csRender;

protected:
    void setTextFade(bool fade) override { m_bTextFade = fade; }
    // Opens m_strUrl; tests replace it.
    virtual void openUrl(const juce::String& url);
    // Render thread: the caption of the current state.
    void renderCaption(int state);
};

// A resizable button: its state image is drawn as a nine-slice mesh whose
// vertices carry colours (solid, or a gradient). Meshes are built on the
// message thread and handed to the render thread without locks.
class TaJuceScalableButton : public TaJuceButton
{
public:
    struct ImageInfo : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ImageInfo>;
        struct Quad
        {
            struct Vertex
            {
                float x = 0.0f, y = 0.0f, u = 0.0f, v = 0.0f;
                juce::Colour colour;
            };
            Vertex vertices[4]; // top-left, top-right, bottom-right, bottom-left
        };
        juce::Array<Quad> quads;
    };

    explicit TaJuceScalableButton(const juce::String& name);
    ~TaJuceScalableButton() override;

    void setButtonColour(const juce::Colour& colour, EImage state) override;
    // Rebuilds and publishes the state's mesh.
    void updateImageInfo(EImage state);
    ImageInfo::Ptr updateImageInfoSolidColour(EImage state);
    ImageInfo::Ptr updateImageInfoColoursAtCorners(EImage state, const juce::Colour (&colours)[4]);
    ImageInfo::Ptr updateImageInfoColoursAtPositions(EImage state);
    // Message thread: the mesh the render thread draws for a state.
    ImageInfo::Ptr getImageInfo(EImage state) const { return m_meshes[state]; }

    virtual void resized() override;
    virtual juce::String getTextureMapResource() const { return "ResizableButton"; }
    void renderButton() override;
    // Render thread: the state's mesh with the bound texture, alpha applied.
    void renderButton(int state, float alpha);
    void paintButton(juce::Graphics& g, bool) override;
    void drawHoverGlow(bool first) override;
    void drawString(const juce::String& text, juce::Colour* colour) override;
    juce::String getTypeName() const override { return "TaJuceScalableButton"; }

    int m_nCornerInsets[2] = { 4, 4 };
    TaJuceMultiGradientHelper m_gradients[4];
    bool m_bUseGradient[4] = { false, false, false, false };
    bool m_bAllowTextOverflow = false;
    bool m_bGradientAtCorners[4] = { true, true, true, true };
    ImageInfo::Ptr m_meshes[4];
    std::atomic<ImageInfo*> m_publishedMeshes[4];

private:
    void init();
    void publish(EImage state, ImageInfo::Ptr mesh);
    juce::Point<int> meshImageSize() const;
};

// A rounded-rectangle button: its body is a white shape from a process-wide
// cache, tinted by fill colours that fade with hover and state, with an
// optional overlay image in the middle.
class TaJuceRoundedButton : public TaJuceButton
{
public:
    // style: sides with square corners, 1 left, 2 right, 4 top, 8 bottom.
    TaJuceRoundedButton(const juce::String& name, int cornerRadius, int style);

    void setButtonColour(const juce::Colour& off, const juce::Colour& on, const juce::Colour& offHover,
                         const juce::Colour& onHover);
    void setButtonColour(const juce::Colour& off, const juce::Colour& on, bool makeHoverColours);
    using TaJuceButton::setButtonColour;
    void setOverlayImage(const juce::Image& image);
    void setOverlayColour(const juce::Colour& colour);
    // Sends the faders toward the colours of the current state.
    void updateButtonColour(bool immediate);

    // The cached white body shape of a radius and style (2r x 2r).
    static juce::Image* getImage(int cornerRadius, int style);

    virtual void regenerateImages();
    // Render thread.
    virtual void drawButtonText(juce::Colour colour);
    virtual bool checkButtonOnState() { return getValue() != 0.0f; }

    // Render thread.
    void render(int elapsedMs) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // Also while its fill or overlay colour fades or its images wait to be made.
    bool isPictureAnimating() const override;
    // Frames start the fades to the colours of the state: end at them now.
    void finishFades() override;

    int m_nCornerRadius;
    int m_nStyle;
    std::atomic<bool> m_bNeedsRegenerate { true };
    std::atomic<bool> m_bHovered { false };
    TaOglComponentTexture m_texBody;
    juce::Colour m_colOff, m_colOn, m_colOffHover, m_colOnHover;
    bool m_bOverlayColourSet = false;
    juce::Colour m_colOverlayOff, m_colOverlayOn, m_colOverlayOffHover, m_colOverlayOnHover;
    TaOglComponentTexture m_texRoundedOverlay[4];
    TaJuceColourFader m_faderFill { juce::Colours::white };
    TaJuceColourFader m_faderOverlay { juce::Colours::white };

private:
    // Guards the fill and overlay targets, set on the message thread and read
    // by every frame.
    juce::SpinLock m_lockColours;
};
