// Ordered lists of shapes that the managed side fills once and then draws pass by pass with a
// camera. A bin holds plain pointers to shapes it does not own; a shape's destructor takes it
// out of every live bin (removeFromAllBins), so no bin keeps a freed shape. The sorts reorder the
// bin's own array in place, and the order persists until the next sort, so shapes with equal keys
// keep a stable order frame to frame.
#pragma once

class Camera;
class Shape3D;

class RenderBin {
public:
    enum Kind { PARALLAX_TRANSPARENCY = 0, SHADER_STATE = 1, PICK_ONLY = 2 };

    explicit RenderBin(int pass);
    virtual ~RenderBin();
    virtual void clear() = 0;
    // No duplicate check: a shape added twice is held, tested, drawn and counted twice.
    virtual void addShape3D(Shape3D* shape) = 0;
    // Removes the first entry for the shape, keeping the order of the others.
    virtual void removeShape3D(Shape3D* shape) = 0;
    virtual void draw(int pass, Camera* camera) = 0;
    // draw() as a frame calls it: nothing, after one log line, without a current GL context;
    // the camera's render manager first runs what its GL thread has queued.
    void drawPass(int pass, Camera* camera);
    virtual int getTotalShapeCount() = 0;
    virtual int getRenderedShapeCount() = 0;

    // The bin of the given kind, or null for an unknown kind.
    static RenderBin* create(int kind, int pass);

    // Every entry of the shape, in every live bin, is removed; called as the shape is destroyed.
    static void removeFromAllBins(Shape3D* shape);

protected:
    // Called by the drawing bins as a draw starts: a camera without pick regions leaves every
    // shape's region mask at what it was (0 for a new shape), so the bin draws nothing, which
    // is said once per camera.
    static void noteMissingPickRegions(Camera* camera);

    int mPass;

private:
    // The live bins form one list, so that a dying shape finds them; its links are guarded by a
    // mutex (RenderBin.cpp).
    static RenderBin* sFirstBin;
    RenderBin* mPreviousBin = nullptr;
    RenderBin* mNextBin = nullptr;
};
