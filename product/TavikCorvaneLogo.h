#pragma once

#include "framework/controls/TaJuceControlWithHelpers.h"

// The maker's and product's name in the top bar, with the maker's accent
// letters and three dots between the two names.
class TavikCorvaneLogo : public TaJuceControlWithHelpers
{
public:
    TavikCorvaneLogo();

    // Render thread.
    void render(int elapsedMs) override;
    void setEditor(TaJuceEditorBase* editor) override;

private:
    int dotsLeft() const;
};
