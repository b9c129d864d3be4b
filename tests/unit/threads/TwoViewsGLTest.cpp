// Two GL views in one process, each with its own GL thread, context and render manager
// (support/GlThread.h), and the calls an app makes from the wrong thread:
//  - each view keeps drawing its own picture for 10 s while the other loses its context again
//    and again and comes back through its own render manager's contextLost();
//  - one render manager's contextLost() forgets exactly the objects made live with it (and the
//    shared image memory of its context); the process-wide form forgets both views' objects;
//  - a view whose GL thread is replaced (the old thread and its context gone, a new thread with
//    the same render manager) draws correctly after init() and setLive() on the new thread;
//  - 60 GL objects of every kind destroyed on a thread without their context: their deletes
//    wait for the GL thread's next frame, which carries them out; a loss of the context drops
//    them instead, deleting nothing of the next context;
//  - setLive(true), a bin's draw and a target's preDraw without a current context: one line,
//    nothing changed, the GL thread's drawing unaffected;
//  - with NR_ASSERTS: the first call from a thread other than the GL thread is logged, once;
//  - destroys that touch only their own view: shapes and lights destroyed on A's thread while B
//    builds, draws and drops bins and light states of its own; a state current in a render
//    manager destroyed on another context's thread (no GL call there); a render manager
//    destroyed before its shapes and camera, which then answer as not live.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mesh/InterleavedGeometryBuffers.h"
#include "platform/GlContextLink.h"
#include "platform/TextureMem.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderBinShaderState.h"
#include "render/RenderManager.h"
#include "render/RenderState.h"
#include "render/Shape3D.h"
#include "shading/Light.h"
#include "shading/LightState.h"
#include "shading/ShaderState.h"
#include "support/EmbeddedJvm.h"
#include "support/GlThread.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"
#include "support/TestProgram.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

namespace {

using testsupport::GlThread;
using testsupport::LogCapture;
using testsupport::LogLine;
using Pixel = std::array<uint8_t, 4>;

constexpr int kSize = 16;

const char* const kVertex = testsupport::kTintedTextureVertex;
const char* const kFragment = testsupport::kTintedTextureFragment;

// Two triangles, 4 x 4 units, in the default 12-float layout (position, normal, colour, u, v):
// two units in front of a 90-degree camera they fill the window.
float sQuad[6 * InterleavedGeometryBuffers::kDefaultFloatsPerVertex] = {
    -2, -2, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0,  //
    2,  -2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0,  //
    2,  2,  0, 0, 0, 1, 1, 1, 1, 1, 1, 1,  //
    -2, -2, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0,  //
    2,  2,  0, 0, 0, 1, 1, 1, 1, 1, 1, 1,  //
    -2, 2,  0, 0, 0, 1, 1, 1, 1, 1, 0, 1,  //
};

// One view's scene: a quad of one texel's colour (tint 1) filling an on-screen target of the
// view's own context, drawn through a shader-state bin. Built on any thread; made live, drawn
// and destroyed where the test says.
struct View {
    explicit View(const Pixel& colour, const char* name) : texel(colour) {
        std::string pattern = std::string("/tmp/lumenx-") + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) cacheDir = pattern;
        rm = std::make_unique<RenderManager>(testsupport::jniEnv(), nullptr, 0, 0, 0);
        shader =
            std::make_unique<ShaderState>(kVertex, kFragment, CUSTOM_TEXCOORDS | CUSTOM_TEXTURE0,
                                          (cacheDir + "/program").c_str());
        spare = std::make_unique<ShaderState>(
            kVertex, kFragment, CUSTOM_TEXCOORDS | CUSTOM_TEXTURE0, sparePath().c_str());
        const float tint[4] = {1, 1, 1, 1};
        shader->setUniformf("u_Tint", 4, tint, false);
        testsupport::frameOnScreen(camera, target, kSize);
        target.setClearColor(0, 0, 0, 1);
        camera.setPickRegionSize(1, 1);
        camera.setWorldTransform(matrix4x4::Identity());
        geometry.setInterleavedBuffer(GL_TRIANGLES, sQuad, 6);
        matrix4x4 world = matrix4x4::Identity();
        world.m[14] = -2;
        shape.setWorldTransform(world);
        shape.setGeometryBuffer(&geometry);
        texture.setTextureImage(&image);
        shape.setState(&texture, STATE_TEXTURE0, 0);
        shape.setState(shader.get(), STATE_SHADER, 0);
        bin.addShape3D(&shape);
    }

    ~View() {
        bin.removeShape3D(&shape);
        unlink((cacheDir + "/program").c_str());
        unlink(sparePath().c_str());
        rmdir(cacheDir.c_str());
    }

    // In an app's order, on the GL thread: render manager, states, image and its data,
    // geometry, shape, camera.
    void makeLive() {
        rm->init();
        shader->setLive(true, rm.get());
        texture.setLive(true, rm.get());
        bindImage();
        geometry.setLive(true);
        shape.setLive(true, rm.get());
        camera.setLive(true, rm.get());
    }

    // What a view brings back after its context went: shapes and cameras keep their render
    // manager and an on-screen target holds no GL names, so they need nothing.
    void recover() {
        rm->init();
        shader->setLive(true, rm.get());
        bindImage();
        geometry.setLive(true);
    }

    void bindImage() {
        image.setLive(true);
        image.bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    }

    // One frame on the current thread; the centre pixel of the window.
    Pixel frame() {
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        bin.drawPass(0, &camera);
        camera.postDraw(nullptr);
        Pixel centre = {0x55, 0x55, 0x55, 0x55};
        glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
        return centre;
    }

    std::string sparePath() const { return cacheDir + "/spare"; }
    // Not made live by makeLive(): for the calls that would make them live elsewhere.
    std::unique_ptr<ShaderState> spare;
    TextureImage spareImage;
    InterleavedGeometryBuffers spareGeometry;

    bool allLive() const { return shader->isLive() && image.isLive() && geometry.isLive(); }
    bool noneLive() const { return !shader->isLive() && !image.isLive() && !geometry.isLive(); }

    Pixel texel;
    std::string cacheDir;
    std::unique_ptr<RenderManager> rm;
    std::unique_ptr<ShaderState> shader;
    InterleavedGeometryBuffers geometry;
    TextureImage image;
    Texture2DState texture;
    Shape3D shape;
    Camera camera;
    Es2ActivityNativeRenderTarget target;
    RenderBinShaderState bin{0};
};

const Pixel kOrange = {255, 128, 0, 255};
const Pixel kTeal = {0, 128, 255, 255};
const Pixel kCleared = {0, 0, 0, 255};

std::vector<LogLine> errorLines(const LogCapture& log) {
    std::vector<LogLine> errors;
    for (const LogLine& line : log.snapshot()) {
        if (line.priority == LogCapture::kError) errors.push_back(line);
    }
    return errors;
}

// ---------------------------------------------------------------- two views

TEST(TwoViewsGLTest, EachDrawsItsOwnPictureWhileTheOtherLosesItsContextFor10s) {
    GlThread threadA(kSize, kSize);
    GlThread threadB(kSize, kSize);
    ASSERT_TRUE(threadA.valid() && threadB.valid());
    View a(kOrange, "view-a");
    View b(kTeal, "view-b");
    threadA.run([&] { a.makeLive(); });
    threadB.run([&] { b.makeLive(); });
    LogCapture log;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    std::atomic<int> framesA{0}, wrongA{0}, framesB{0}, wrongB{0}, losses{0};
    // A draws, and beside its frames makes and destroys a GL object of its own, so that both
    // threads' objects come and go at once.
    threadA.start([&] {
        while (Clock::now() < end) {
            if (a.frame() != kOrange) ++wrongA;
            ++framesA;
            TextureImage passing;
            passing.setLive(true);
        }
    });
    // B loses its context every 20 frames, and comes back through its own render manager.
    threadB.start([&] {
        while (Clock::now() < end) {
            if (framesB % 20 == 19) {
                threadB.replaceContextFromTask();
                b.rm->contextLost();
                b.recover();
                ++losses;
            }
            if (b.frame() != kTeal) ++wrongB;
            ++framesB;
            TextureImage passing;
            passing.setLive(true);
        }
    });
    threadA.wait();
    threadB.wait();

    // In the XML report (--gtest_output=xml): how much the 10 s held.
    RecordProperty("framesA", framesA.load());
    RecordProperty("framesB", framesB.load());
    RecordProperty("losses", losses.load());
    // Low bars, for the emulated ABI runs too: what matters is that both ran and B was lost.
    EXPECT_GE(framesA.load(), 50);
    EXPECT_GE(losses.load(), 3);
    EXPECT_EQ(wrongA.load(), 0) << "of " << framesA.load() << " frames of A";
    EXPECT_EQ(wrongB.load(), 0) << "of " << framesB.load() << " frames of B";
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

// Which loss B reports, and whose objects it forgets.
struct LossCase {
    const char* name;
    bool processWide;  // World3D.contextLost() instead of B's render manager's
};

class OneViewLosesItsContextGLTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(OneViewLosesItsContextGLTest, ForgetsExactlyTheObjectsOfThatRenderManager) {
    GlThread threadA(kSize, kSize);
    GlThread threadB(kSize, kSize);
    ASSERT_TRUE(threadA.valid() && threadB.valid());
    View a(kOrange, "loss-a");
    View b(kTeal, "loss-b");
    GLuint programA = 0;
    // Shared image memory of each context: it keeps a list of its own, reached by context.
    std::unique_ptr<TextureMem> memoryA, memoryB;
    threadA.run([&] {
        a.makeLive();
        EXPECT_EQ(a.frame(), kOrange);
        programA = a.shader->getProgram();
        memoryA = std::make_unique<TextureMem>(8, 8, TextureMem::FORMAT_RGBA_8888);
    });
    threadB.run([&] {
        b.makeLive();
        EXPECT_EQ(b.frame(), kTeal);
        memoryB = std::make_unique<TextureMem>(8, 8, TextureMem::FORMAT_RGBA_8888);
    });
    ASSERT_TRUE(memoryA->isValid() && memoryB->isValid());
    EXPECT_EQ(a.rm->contextGroup().linkedCount(), 3);
    EXPECT_EQ(b.rm->contextGroup().linkedCount(), 3);

    threadB.replaceContext();
    if (GetParam().processWide) {
        GlContextLink::contextLost();
    } else {
        b.rm->contextLost();
    }

    EXPECT_TRUE(b.noneLive());
    EXPECT_EQ(b.rm->currentState(STATE_SHADER), nullptr);
    EXPECT_FALSE(memoryB->isValid());
    memoryB.reset();
    if (GetParam().processWide) {
        EXPECT_TRUE(a.noneLive());
        EXPECT_EQ(a.rm->currentState(STATE_SHADER), nullptr);
        EXPECT_FALSE(memoryA->isValid());
        memoryA.reset();
        return;
    }
    EXPECT_TRUE(a.allLive());
    EXPECT_EQ(a.rm->currentState(STATE_SHADER), a.shader.get());
    EXPECT_TRUE(memoryA->isValid());
    LogCapture log;
    threadA.run([&] {
        EXPECT_EQ(a.shader->getProgram(), programA);
        EXPECT_TRUE(glIsProgram(programA));
        EXPECT_EQ(a.frame(), kOrange);
        memoryA.reset();
    });
    threadB.run([&] {
        b.recover();
        EXPECT_EQ(b.frame(), kTeal);
    });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

INSTANTIATE_TEST_SUITE_P(, OneViewLosesItsContextGLTest,
                         ::testing::Values(LossCase{"RenderManagerContextLost", false},
                                           LossCase{"World3DContextLost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwoViewsGLTest, AViewWhoseGlThreadIsReplacedDrawsAgainOnTheNewThread) {
    View a(kOrange, "replaced");
    auto first = std::make_unique<GlThread>(kSize, kSize);
    ASSERT_TRUE(first->valid());
    first->run([&] {
        a.makeLive();
        EXPECT_EQ(a.frame(), kOrange);
    });
    // A detached view's thread ends, and its context with it.
    first.reset();
    a.rm->contextLost();
    EXPECT_TRUE(a.noneLive());

    GlThread second(kSize, kSize);
    ASSERT_TRUE(second.valid());
    LogCapture log;
    second.run([&] {
        a.makeLive();
        EXPECT_EQ(a.frame(), kOrange);
        EXPECT_EQ(a.frame(), kOrange);
    });
    EXPECT_TRUE(a.allLive());
    EXPECT_EQ(a.rm->contextGroup().linkedCount(), 3);
    EXPECT_EQ(a.rm->contextGroup().pendingCount(), 0);
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

// ---------------------------------------------------------------- destroyed elsewhere

// How many names 1..kCensusRange of each kind the current context knows.
constexpr GLuint kCensusRange = 1024;

struct Census {
    int textures = 0, buffers = 0, framebuffers = 0, renderbuffers = 0, programs = 0, shaders = 0;

    static Census take() {
        Census c;
        for (GLuint name = 1; name <= kCensusRange; ++name) {
            c.textures += glIsTexture(name) ? 1 : 0;
            c.buffers += glIsBuffer(name) ? 1 : 0;
            c.framebuffers += glIsFramebuffer(name) ? 1 : 0;
            c.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
            c.programs += glIsProgram(name) ? 1 : 0;
            c.shaders += glIsShader(name) ? 1 : 0;
        }
        return c;
    }
    int total() const {
        return textures + buffers + framebuffers + renderbuffers + programs + shaders;
    }
    bool operator==(const Census& o) const {
        return textures == o.textures && buffers == o.buffers && framebuffers == o.framebuffers &&
               renderbuffers == o.renderbuffers && programs == o.programs && shaders == o.shaders;
    }
};

void PrintTo(const Census& c, std::ostream* os) {
    *os << "{textures " << c.textures << ", buffers " << c.buffers << ", framebuffers "
        << c.framebuffers << ", renderbuffers " << c.renderbuffers << ", programs " << c.programs
        << ", shaders " << c.shaders << "}";
}

// Names of every kind the current context makes for itself, each bound once so that glIs*
// knows it.
struct OwnNames {
    std::vector<GLuint> textures, buffers, framebuffers, renderbuffers, programs;

    explicit OwnNames(int count)
        : textures(count), buffers(count), framebuffers(count), renderbuffers(count) {
        glGenTextures(count, textures.data());
        glGenBuffers(count, buffers.data());
        glGenFramebuffers(count, framebuffers.data());
        glGenRenderbuffers(count, renderbuffers.data());
        for (int i = 0; i < count; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
            programs.push_back(glCreateProgram());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    int alive() const {
        int count = 0;
        for (GLuint t : textures) count += glIsTexture(t) ? 1 : 0;
        for (GLuint b : buffers) count += glIsBuffer(b) ? 1 : 0;
        for (GLuint f : framebuffers) count += glIsFramebuffer(f) ? 1 : 0;
        for (GLuint r : renderbuffers) count += glIsRenderbuffer(r) ? 1 : 0;
        for (GLuint p : programs) count += glIsProgram(p) ? 1 : 0;
        return count;
    }
    int total() const { return static_cast<int>(5 * textures.size()); }
};

// Objects of every kind that holds GL names, 12 of each: 60.
struct SixtyObjects {
    static constexpr int kEach = 12;
    std::vector<std::unique_ptr<TextureImage>> images;
    std::vector<std::unique_ptr<InterleavedGeometryBuffers>> geometries;
    std::vector<std::unique_ptr<ShaderState>> shaders;
    std::vector<std::unique_ptr<Es2FboTextureBuffer>> buffers;
    std::vector<std::unique_ptr<Es2FboRenderTarget>> targets;
    std::vector<std::unique_ptr<TextureMem>> memories;

    // On the GL thread.
    void make(View& view) {
        for (int i = 0; i < kEach; ++i) {
            images.push_back(std::make_unique<TextureImage>());
            images.back()->setLive(true);
            geometries.push_back(std::make_unique<InterleavedGeometryBuffers>());
            geometries.back()->setInterleavedBuffer(GL_TRIANGLES, sQuad, 6);
            geometries.back()->setLive(true);
            shaders.push_back(std::make_unique<ShaderState>(
                kVertex, kFragment, CUSTOM_TEXCOORDS | CUSTOM_TEXTURE0, view.sparePath().c_str()));
            shaders.back()->setLive(true, view.rm.get());
            buffers.push_back(std::make_unique<Es2FboTextureBuffer>());
            targets.push_back(std::make_unique<Es2FboRenderTarget>());
            targets.back()->setBuffer(buffers.back().get());
            targets.back()->setSize(8, 8);
            targets.back()->setLive(true);
            memories.push_back(std::make_unique<TextureMem>(8, 8, TextureMem::FORMAT_RGBA_8888));
        }
    }
    // The targets before the buffers they hold.
    void destroy() {
        images.clear();
        geometries.clear();
        shaders.clear();
        targets.clear();
        buffers.clear();
        memories.clear();
    }
};

// Whether the GL thread's context is lost between the destroys and its next frame.
struct DestroyCase {
    const char* name;
    bool lostBeforeTheFrame;
};

class DestroyedElsewhereGLTest : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyedElsewhereGLTest, DeletesWaitForTheGlThreadOrGoWithItsContext) {
    GlThread gl(kSize, kSize);
    ASSERT_TRUE(gl.valid());
    View view(kOrange, "elsewhere");
    SixtyObjects objects;
    Census scene, made;
    gl.run([&] {
        view.makeLive();
        EXPECT_EQ(view.frame(), kOrange);
        scene = Census::take();
        objects.make(view);
        made = Census::take();
    });
    // Each object holds one name at least: images and texture buffers a texture, geometry a
    // buffer, a shader state a program, a target a framebuffer and a renderbuffer, a memory a
    // texture and a framebuffer.
    ASSERT_GE(made.total() - scene.total(), 7 * SixtyObjects::kEach);

    LogCapture log;
    // A finaliser's thread: no context is current here.
    std::thread([&] { objects.destroy(); }).join();
    EXPECT_GE(view.rm->contextGroup().pendingCount(), 7 * SixtyObjects::kEach);
    EXPECT_EQ(view.rm->contextGroup().linkedCount(), 3);

    if (!GetParam().lostBeforeTheFrame) {
        Census after;
        gl.run([&] {
            EXPECT_EQ(view.frame(), kOrange);
            after = Census::take();
        });
        EXPECT_EQ(after, scene) << "every name of the 60 objects goes with the GL thread's frame";
    } else {
        gl.replaceContext();
        view.rm->contextLost();
        EXPECT_EQ(view.rm->contextGroup().pendingCount(), 0);
        int alive = 0, total = 0;
        gl.run([&] {
            // The new context hands the same numbers out again, to objects of its own.
            const OwnNames fresh(64);
            view.recover();
            EXPECT_EQ(view.frame(), kOrange);
            alive = fresh.alive();
            total = fresh.total();
        });
        EXPECT_EQ(alive, total) << "names of the new context deleted by the old queue";
    }
    EXPECT_EQ(view.rm->contextGroup().pendingCount(), 0);
    for (const LogLine& line : log.snapshot()) {
        EXPECT_EQ(line.text.find("leak"), std::string::npos) << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(, DestroyedElsewhereGLTest,
                         ::testing::Values(DestroyCase{"NextFrameDeletes", false},
                                           DestroyCase{"LostContextDropsTheQueue", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- destroys of one view

// B makes a bin and a light state for every frame, fills them (their arrays grow and are freed
// on B's heap) and draws through that bin, while A makes and destroys shapes in its own bin and
// lights in its own light state as fast as it can. A destroy that visited B's bins or light
// states would read arrays B is reallocating or has freed (the sanitizer build reports it).
TEST(OwnViewDestroyGLTest, ShapesAndLightsDestroyedInOneViewLeaveTheOtherViewsListsAlone) {
    GlThread threadA(kSize, kSize);
    GlThread threadB(kSize, kSize);
    ASSERT_TRUE(threadA.valid() && threadB.valid());
    View a(kOrange, "destroy-a");
    View b(kTeal, "destroy-b");
    LightState lightsA;
    threadA.run([&] { a.makeLive(); });
    threadB.run([&] { b.makeLive(); });
    LogCapture log;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    std::atomic<int> framesB{0}, wrongB{0}, destroyedA{0};
    threadB.start([&] {
        while (Clock::now() < end) {
            RenderBinShaderState bin(0);
            LightState lights;
            Light light;
            for (int i = 0; i < 8; ++i) lights.addLight(&light);
            // The same shape eight times: drawn eight times over itself, the same colour.
            for (int i = 0; i < 8; ++i) bin.addShape3D(&b.shape);
            b.camera.preDraw(nullptr);
            b.camera.setActiveCameraPass(0);
            bin.drawPass(0, &b.camera);
            b.camera.postDraw(nullptr);
            Pixel centre = {0, 0, 0, 0};
            glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
            if (centre != kTeal || bin.getRenderedShapeCount() != 8) ++wrongB;
            ++framesB;
        }
    });
    threadA.start([&] {
        while (Clock::now() < end) {
            auto shape = std::make_unique<Shape3D>();
            auto light = std::make_unique<Light>();
            for (int i = 0; i < 4; ++i) {
                a.bin.addShape3D(shape.get());
                lightsA.addLight(light.get());
            }
            shape.reset();
            light.reset();
            ++destroyedA;
        }
    });
    threadA.wait();
    threadB.wait();

    RecordProperty("framesB", framesB.load());
    RecordProperty("destroyedA", destroyedA.load());
    EXPECT_GE(framesB.load(), 20);
    EXPECT_GE(destroyedA.load(), 1000);
    EXPECT_EQ(wrongB.load(), 0) << "of " << framesB.load() << " frames of B";
    // A's own lists lost every entry of what died, and kept the rest.
    EXPECT_EQ(a.bin.getTotalShapeCount(), 1);
    EXPECT_EQ(lightsA.getNumLights(), 0);
    threadA.run([&] { EXPECT_EQ(a.frame(), kOrange); });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

// A render state that turns depth testing off while it is current, left current in A's render
// manager by A's last frame, then destroyed on a thread whose own context is another: its
// withdrawal (postDraw, which turns depth testing back on) belongs to A's context, so that
// thread's context is left as it was and A's slot is only emptied; A's next frame withdraws
// nothing of it and draws as before. Destroyed on A's own GL thread, it is withdrawn there.
struct CurrentStateCase {
    const char* name;
    bool onItsGlThread;
};

class DestroyedCurrentStateGLTest : public ::testing::TestWithParam<CurrentStateCase> {};

TEST_P(DestroyedCurrentStateGLTest, IsWithdrawnOnlyWhereItsContextIsCurrent) {
    GlThread threadA(kSize, kSize);
    GlThread other(kSize, kSize);
    ASSERT_TRUE(threadA.valid() && other.valid());
    View a(kOrange, "current-state");
    auto state = std::make_unique<RenderState>();
    state->setDepthTest(0, GL_ALWAYS);
    a.shape.setState(state.get(), STATE_RENDER, 0);
    bool depthDuringFrame = true;
    threadA.run([&] {
        a.makeLive();
        EXPECT_EQ(a.frame(), kOrange);
        depthDuringFrame = glIsEnabled(GL_DEPTH_TEST);
    });
    ASSERT_FALSE(depthDuringFrame) << "the state is current after the frame";
    ASSERT_EQ(a.rm->currentState(STATE_RENDER), state.get());
    // Only the render manager's slot holds it now.
    a.shape.setState(nullptr, STATE_RENDER, 0);

    LogCapture log;
    GLboolean depthThere = GL_TRUE;
    GLint functionThere = 0;
    GlThread& destroyer = GetParam().onItsGlThread ? threadA : other;
    destroyer.run([&] {
        if (!GetParam().onItsGlThread) {
            // Left as a withdrawal would not leave them.
            glDisable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
        }
        state.reset();
        depthThere = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_DEPTH_FUNC, &functionThere);
    });
    EXPECT_EQ(a.rm->currentState(STATE_RENDER), nullptr);
    if (GetParam().onItsGlThread) {
        EXPECT_TRUE(depthThere) << "withdrawn in its own context: the baseline is back";
        EXPECT_EQ(functionThere, GL_LEQUAL);
    } else {
        EXPECT_FALSE(depthThere) << "a GL call of A's state made in another context";
        EXPECT_EQ(functionThere, GL_ALWAYS);
    }
    threadA.run([&] { EXPECT_EQ(a.frame(), kOrange); });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

INSTANTIATE_TEST_SUITE_P(, DestroyedCurrentStateGLTest,
                         ::testing::Values(CurrentStateCase{"OnItsGlThread", true},
                                           CurrentStateCase{"OnAnotherContextsThread", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The render manager goes first (a view torn down in the wrong order): its shapes and camera
// forget it, so a draw answers as a shape that is not live, with one line, and a frame's
// preDraw as a camera that is not live; then they are destroyed without a word.
TEST(OwnViewDestroyGLTest, ARenderManagerDestroyedFirstLeavesItsNodesNotLive) {
    GlThread gl(kSize, kSize);
    ASSERT_TRUE(gl.valid());
    auto view = std::make_unique<View>(kOrange, "rm-first");
    gl.run([&] {
        view->makeLive();
        EXPECT_EQ(view->frame(), kOrange);
    });
    ASSERT_EQ(view->shape.getRenderManager(), view->rm.get());
    LogCapture log;
    gl.run([&] {
        view->rm.reset();
        EXPECT_EQ(view->shape.getRenderManager(), nullptr);
        EXPECT_EQ(view->camera.getRenderManager(), nullptr);
        EXPECT_TRUE(view->shape.draw(0, &view->camera));
        EXPECT_EQ(
            errorLines(log),
            (std::vector<LogLine>{{LogCapture::kError, "Shape3D::draw", "Shape is not live"}}));
        log.clear();
        view->camera.preDraw(nullptr);
        EXPECT_EQ(errorLines(log),
                  (std::vector<LogLine>{
                      {LogCapture::kError, "Es2ActivityNativeRenderTarget",
                       "preDraw with a camera that is not live: render state not withdrawn"}}));
        log.clear();
        // The view's own teardown destroys its target before its camera: out of use first.
        view->camera.setLive(false, nullptr);
        view.reset();
    });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

// ---------------------------------------------------------------- no context

// A call on a thread with no current context, the one line it gives, and what the GL thread
// still finds afterwards.
struct NoContextCase {
    const char* name;
    void (*call)(View& view);
    const char* tag;
    const char* text;
};

const char* const kNotMadeLive = "no GL context is current on this thread: not made live";

const NoContextCase kNoContextCases[] = {
    // A second user: the count must not move, or the GL thread's one setLive(false) would
    // leave the program alive.
    {"ShaderSetLiveAgain", [](View& v) { v.shader->setLive(true, v.rm.get()); }, "ShaderState",
     kNotMadeLive},
    // A first user: nothing built, no compile error, and the GL thread's setLive builds.
    {"SpareShaderSetLive", [](View& v) { v.spare->setLive(true, v.rm.get()); }, "ShaderState",
     kNotMadeLive},
    {"ImageSetLive", [](View& v) { v.spareImage.setLive(true); }, "TextureImage", kNotMadeLive},
    {"GeometrySetLive", [](View& v) { v.spareGeometry.setLive(true); },
     "InterleavedGeometryBuffers.setLive()", kNotMadeLive},
    {"BinDraw", [](View& v) { v.bin.drawPass(0, &v.camera); }, "RenderBin",
     "no GL context is current on this thread: nothing drawn"},
    {"TargetPreDraw", [](View& v) { v.camera.preDraw(nullptr); }, "Es2ActivityNativeRenderTarget",
     "no GL context is current on this thread: frame not started"},
};

class NoContextGLTest : public ::testing::TestWithParam<NoContextCase> {};

TEST_P(NoContextGLTest, LogsOneLineAndChangesNothing) {
    GlThread gl(kSize, kSize);
    ASSERT_TRUE(gl.valid());
    View view(kOrange, "nocontext");
    gl.run([&] {
        view.makeLive();
        EXPECT_EQ(view.frame(), kOrange);
    });
    const GLuint program = view.shader->getProgram();
    const int rendered = view.bin.getRenderedShapeCount();
    ASSERT_EQ(rendered, 1);

    LogCapture log;
    // The test's own thread has no context current.
    GetParam().call(view);
    EXPECT_EQ(log.snapshot(),
              (std::vector<LogLine>{{LogCapture::kError, GetParam().tag, GetParam().text}}));
    EXPECT_EQ(view.shader->getProgram(), program);
    EXPECT_FALSE(view.spare->isLive());
    EXPECT_EQ(view.spare->getLastCompileError(), nullptr);
    EXPECT_FALSE(view.spareImage.isLive());
    EXPECT_FALSE(view.spareGeometry.isLive());
    EXPECT_EQ(view.bin.getRenderedShapeCount(), rendered);

    log.clear();
    gl.run([&] {
        EXPECT_EQ(view.frame(), kOrange);
        view.spare->setLive(true, view.rm.get());
        EXPECT_TRUE(glIsProgram(view.spare->getProgram()));
        view.spare->setLive(false, view.rm.get());
        view.shader->setLive(false, view.rm.get());
        glUseProgram(0);  // a program in use is only flagged for deletion
        EXPECT_FALSE(glIsProgram(program)) << "one setLive(false) for the one user";
    });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}

INSTANTIATE_TEST_SUITE_P(, NoContextGLTest, ::testing::ValuesIn(kNoContextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the debug thread check

#if NR_ASSERTS
TEST(ThreadCheckGLTest, TheFirstCallFromAnotherThreadIsLoggedOnce) {
    GlThread owner(kSize, kSize);
    GlThread other(kSize, kSize);
    ASSERT_TRUE(owner.valid() && other.valid());
    View view(kOrange, "threadcheck");
    owner.run([&] { view.makeLive(); });
    const LogLine line{LogCapture::kError, "ShaderState",
                       "called from a thread other than the GL thread that last ran initImpl: a "
                       "render manager's objects are called on its GL thread only"};
    LogCapture log;
    owner.run([&] { view.bin.drawPass(0, &view.camera); });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
    // A second user and its release: calls that issue no GL call with the owner's names.
    other.run([&] {
        view.shader->setLive(true, view.rm.get());
        view.shader->setLive(false, view.rm.get());
    });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{line});

    // The view's GL thread is the one that ran init() last.
    log.clear();
    other.run([&] {
        view.rm->init();
        view.shader->setLive(true, view.rm.get());
        view.shader->setLive(false, view.rm.get());
    });
    EXPECT_EQ(errorLines(log), std::vector<LogLine>{});
}
#endif

}  // namespace
