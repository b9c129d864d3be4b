// A state that records its preDraw/postDraw calls into a shared journal, to show call orders.
#pragma once

#include <string>
#include <vector>

#include "render/State.h"

class RecordingState : public State {
public:
    RecordingState(std::string name, std::vector<std::string>* journal)
        : mName(std::move(name)), mJournal(journal) {}
    void preDraw() override { mJournal->push_back(mName + ".pre"); }
    void postDraw() override { mJournal->push_back(mName + ".post"); }

private:
    std::string mName;
    std::vector<std::string>* mJournal;
};
