#pragma once

#include "framework/controls/ModalTextEditor.h"
#include "framework/controls/TaJuceControlWithHelpers.h"

// A value the user changes by dragging up and down (or left and right), by
// the wheel, or by typing after a double click. It shows one frame of a
// film-strip image chosen by its value, or, in text mode, the bound
// parameter's text. Continuous, or stepped through m_nNumSteps values n / 1000;
// it may wrap at the ends of its range and keep user changes within limits.
class TaJuceDragControl : public TaJuceControlWithHelpers,
                          public ModalTextEditorUser
{
public:
    explicit TaJuceDragControl(const juce::String& name);
    ~TaJuceDragControl() override;

    virtual void setEditSpeedMultiple(float m) { m_fSpeed = m * 0.005f; }
    // 1 (the "on" frame) while an edit runs and that slot holds an image, else 0.
    virtual int getCurrentImageNum();
    virtual juce::String getText() { return m_strText; }
    virtual void setTextConversionFn(float (*fn)(const juce::String&)) { m_fnpConvertStringToParam = fn; }
    // The highest value: 1 when continuous, else the last step's n / 1000.
    virtual float getRange();
    void applyModalTextEditorSettings() override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void releaseModalTextEditor(const juce::String& text) override;

    // Render thread.
    void render(int elapsedMs) override;
    juce::String getTypeName() const override { return "TaJuceDragControl"; }
    void paint(juce::Graphics& g) override;
    // Limits (user changes only), then wrap or stop at the ends of the range.
    void setValue(float value, bool notify) override;
    void editStarted() override;
    void editEnded() override;
    void valueChanged() override;
    void updateDisplay() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    // Shows the film-strip frame of the current value from the state's image.
    void setCurrentImage(EImage state) override;

    int m_nNumSteps = 1;
    bool m_bContinuous = true;
    bool m_bWrap = false;
    float m_fDragStartValue = 0.0f;
    int m_nLastDragX = 0, m_nLastDragY = 0;
    float m_fSpeed = 0.005f;
    std::atomic<bool> m_bTextMode { false };
    bool m_bTypingDisabled = true;
    bool m_bDraggable = true;
    juce::Colour m_colEditorBackground { (juce::uint8) 20, (juce::uint8) 20, (juce::uint8) 20 };
    juce::String m_strText;
    float (*m_fnpConvertStringToParam)(const juce::String&) = nullptr;
    bool m_bTint = false;
    juce::Colour m_colTint;
    float m_fLimitHigh = 100.0f, m_fLimitLow = -100.0f;
    bool m_bLimit = false;

private:
    // The film strip and frame the main texture shows now.
    juce::Image m_imageFrameSource;
    int m_nFrameShown = -1;
    int m_nFrameHeightShown = 0;

    // Steps move 1/1000 each: drags and the wheel are scaled down to match.
    float stepFactor(float continuous, float stepped) const { return m_bContinuous ? continuous : stepped; }
};
