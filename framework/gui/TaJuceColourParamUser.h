#pragma once

// An empty mix-in of the editor base, kept so that the editor's bases stay
// those every product editor is written against.
class TaJuceColourParamUser
{
public:
    virtual ~TaJuceColourParamUser() = default;
};
