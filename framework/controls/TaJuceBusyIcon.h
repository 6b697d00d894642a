#pragma once

#include "framework/gui/TaOglChildComponent.h"
#include "framework/gui/TaOglComponentTexture.h"

namespace TaJuceBusyIconNamespace
{
// Renders every frame of the busy animation once, off the GUI threads, into
// one strip: row 0 the 30 frames of the letter fading and the ring growing,
// row 1 the 60 frames of the spinning arc. A new size or colour restarts the
// run; nobody waits for a run to end except the destructor.
class ImageGeneratorThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // On the generator thread.
        virtual void imageCreated(ImageGeneratorThread* generator, const juce::Image& strip) = 0;
    };

    ImageGeneratorThread();
    ~ImageGeneratorThread() override;

    void addListener(Listener* listener) { m_generatorListeners.add(listener); }
    // Message thread: render again for this size and colour, never waiting.
    void request(int size, juce::Colour arc);
    int getSize() const;
    juce::Colour getColour() const;
    // Whether a run is pending or in progress.
    bool isRendering() const { return m_bRendering.load(); }
    // Ends the thread, waking it where it sleeps between requests.
    void stop();

    void run() override;

    int m_nPhase = 0;
    float m_fStrokeWidth = 1.0f;

private:
    // Renders the whole strip; false when a new request cut it short.
    bool renderStrip(int size, juce::Colour arc, juce::uint32 request, juce::Image& strip);
    void renderDots(juce::Graphics& g, int w, int h, float t);
    void renderT(juce::Graphics& g, int w, int h, float alpha);
    void renderCircle(juce::Graphics& g, int w, int h, float t);
    void renderArc(juce::Graphics& g, int w, int h, float t, juce::Colour arc);

    mutable juce::SpinLock m_lockRequest;
    int m_nSize = 0;
    juce::Colour m_colArc { juce::Colours::white };
    juce::uint32 m_nRequest = 0, m_nRequestDone = 0;
    std::atomic<bool> m_bRendering { false };
    juce::WaitableEvent m_wakeUp;
    juce::ListenerList<Listener> m_generatorListeners;
};
} // namespace TaJuceBusyIconNamespace

// The small square animation shown while the product calculates: at rest a
// letter beside a column of dots; busy, the dots slide into a ring around
// which an arc spins until told to stop, then the sequence plays backwards.
// Every draw shows one frame of the generator's strip.
class TaJuceBusyIcon : public virtual juce::Component,
                       public juce::Timer,
                       public TaJuceBusyIconNamespace::ImageGeneratorThread::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clicked(TaJuceBusyIcon* icon, const juce::MouseEvent& e) = 0;
    };

    enum EState { eIdle = 0, eIntro = 1, eLoop = 2, eOutro = 3 };

    TaJuceBusyIcon();
    ~TaJuceBusyIcon() override;

    void setColour(const juce::Colour& colour);
    void setBusy(bool busy);
    void addClickListener(Listener* listener) { m_clickListeners.add(listener); }

    void timerCallback() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void imageCreated(TaJuceBusyIconNamespace::ImageGeneratorThread*, const juce::Image& strip) override;
    virtual void postRepaintMessage();
    virtual void drawImage(void* context, const juce::Rectangle<int>& destination, const juce::Rectangle<int>& source);
    void mouseDown(const juce::MouseEvent& e) override;

    // Draws one animation step and advances it; nothing while the strip is
    // being rendered or while another thread holds the lock (never waits).
    // True when a step was drawn.
    bool internalDraw(void* context);

    TaJuceBusyIconNamespace::ImageGeneratorThread m_generator;
    std::atomic<int> m_nState { eIdle };
    std::atomic<int> m_nFrame { 0 };
    juce::Image m_imgStrip;
    juce::CriticalSection m_csLock;
    juce::ListenerList<Listener> m_clickListeners;

private:
    // Repaints on the message thread for a strip that arrived on the generator's.
    struct Repainter : juce::AsyncUpdater
    {
        explicit Repainter(juce::Component& c) : component(c) {}
        void handleAsyncUpdate() override { component.repaint(); }
        juce::Component& component;
    };
    Repainter m_repainter { *this };
};

// The busy icon as a child of the OpenGL canvas: one step per drawn frame.
class TaJuceOglBusyIcon : public TaJuceBusyIcon,
                          public TaOglChildComponent
{
public:
    TaJuceOglBusyIcon();
    ~TaJuceOglBusyIcon() override;

    void paint(juce::Graphics&) override {}
    void resized() override { TaJuceBusyIcon::resized(); }
    void imageCreated(TaJuceBusyIconNamespace::ImageGeneratorThread*, const juce::Image& strip) override;
    void postRepaintMessage() override {}
    void drawImage(void* context, const juce::Rectangle<int>& destination, const juce::Rectangle<int>& source) override;
    void mouseDown(const juce::MouseEvent& e) override { TaJuceBusyIcon::mouseDown(e); }
    // Render thread.
    void render(int elapsedMs) override;
    juce::String getTypeName() const override { return "TaJuceOglBusyIcon"; }
    // While it turns (one step per frame), and until a frame has shown a
    // newly made strip.
    bool isPictureAnimating() const override;

    TaOglComponentTexture m_texStrip;
    std::atomic<bool> m_bStripShown { false };
};
