// A state that records its preDraw/postDraw calls into a shared journal, to show call orders. It
// is numbered like a shader state, so that it may stand in one's slot in a shader-state bin.
#pragma once

#include <string>
#include <vector>

#include "render/SequencedState.h"

class RecordingState : public SequencedState {
public:
    RecordingState(std::string name, std::vector<std::string>* journal)
        : mName(std::move(name)), mJournal(journal) {}
    void preDraw() override { mJournal->push_back(mName + ".pre"); }
    void postDraw() override { mJournal->push_back(mName + ".post"); }

private:
    std::string mName;
    std::vector<std::string>* mJournal;
};
