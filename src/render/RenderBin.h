// Ordered lists of shapes that the managed side fills once and then draws pass by pass with a
// camera. A bin holds plain pointers to shapes it does not own, each entry listed with the shape
// too (Listings), so that a shape's destructor takes it out of exactly the bins that hold it and
// touches no other: another view's bins are its own GL thread's. The sorts reorder the
// bin's own array in place, and the order persists until the next sort, so shapes with equal keys
// keep a stable order frame to frame.
#pragma once

#include "bridge/Holders.h"

class Camera;
class Shape3D;

class RenderBin {
public:
    enum Kind { PARALLAX_TRANSPARENCY = 0, SHADER_STATE = 1, PICK_ONLY = 2 };

    // drawLabel names the bin in the log when a lean draw finds a GL error.
    RenderBin(int pass, const char* drawLabel) : mPass(pass), mDrawLabel(drawLabel) {}
    virtual ~RenderBin() = default;
    RenderBin(const RenderBin&) = delete;
    RenderBin& operator=(const RenderBin&) = delete;

    void clear();
    // No duplicate check: a shape added twice is held, tested, drawn and counted twice.
    void addShape3D(Shape3D* shape);
    // Removes the first entry for the shape, keeping the order of the others.
    void removeShape3D(Shape3D* shape);
    virtual void draw(int pass, Camera* camera) = 0;
    // draw() as a frame calls it: nothing, after one log line, without a current GL context;
    // the camera's render manager first runs what its GL thread has queued.
    void drawPass(int pass, Camera* camera);
    virtual int getTotalShapeCount() = 0;
    virtual int getRenderedShapeCount() = 0;

    // The bin of the given kind, or null for an unknown kind.
    static RenderBin* create(int kind, int pass);

protected:
    // The kinds' own arrays; removeEntry takes the first entry of the shape, if any.
    virtual void clearEntries() = 0;
    virtual void addEntry(Shape3D* shape) = 0;
    virtual void removeEntry(Shape3D* shape) = 0;

    // Called by the drawing bins as a draw starts: a camera without pick regions leaves every
    // shape's region mask at what it was (0 for a new shape), so the bin draws nothing, which
    // is said once per camera.
    static void noteMissingPickRegions(Camera* camera);

    int mPass;
    const char* mDrawLabel;

private:
    static void shapeLost(void* bin, void* shape);

    // Emptied as the base is destroyed, after the kind's arrays: emptying it calls no kind.
    Listings mListings{this, &RenderBin::shapeLost};
};
