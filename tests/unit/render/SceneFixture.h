// A camera on the on-screen target, with pick regions, looking down -z from the origin, and
// shapes over a recording geometry: enough of a scene to drive shapes and bins on real GL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/GeometryBuffers.h"
#include "geometry/spatial/Sphere.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "render/Shape3D.h"
#include "support/EmbeddedJvm.h"
#include "support/RenderManagerTest.h"

// Geometry that draws nothing but notes each draw in a journal, with a bound set by the test.
class JournalGeometry : public GeometryBuffers {
public:
    JournalGeometry(std::string name, std::vector<std::string>* journal, Sphere bound)
        : mName(std::move(name)), mJournal(journal), mBound(bound) {}
    void draw(Shape3D*, Camera*, int pass) override {
        mJournal->push_back(mName + ".draw" + std::to_string(pass));
    }
    void setLive(bool) override {}
    Bound* getBound() override { return &mBound; }
    bool intersect(vector3, vector3, float*, float*) override { return false; }
    bool hasVertexColor() override { return false; }
    Sphere& bound() { return mBound; }

private:
    std::string mName;
    std::vector<std::string>* mJournal;
    Sphere mBound;
};

class SceneGLTest : public testsupport::RenderManagerGLTest {
protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        testsupport::frameOnScreen(camera, target, 64);
        camera.setPickRegionSize(1, 1);
        camera.setWorldTransform(matrix4x4::Identity());
    }
    // Drops a pending exception without failing: these suites look at shapes and bins, not at
    // GL errors.
    void TearDown() override { testsupport::takePendingException(env); }

    // A live shape with a unit sphere at (x, y, z) in world space, drawn with the journal.
    Shape3D& shapeAt(const std::string& name, float x, float y, float z) {
        geometries.push_back(
            std::make_unique<JournalGeometry>(name, &journal, Sphere(vector3{0, 0, 0}, 1.0f)));
        shapes.push_back(std::make_unique<Shape3D>());
        Shape3D& shape = *shapes.back();
        shape.setGeometryBuffer(geometries.back().get());
        matrix4x4 world;
        MatrixTranslationF(world, x, y, z);
        shape.setWorldTransform(world);
        shape.setLive(true, renderManager.get());
        return shape;
    }

    Es2ActivityNativeRenderTarget target;
    Camera camera;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalGeometry>> geometries;
    std::vector<std::unique_ptr<Shape3D>> shapes;
};
