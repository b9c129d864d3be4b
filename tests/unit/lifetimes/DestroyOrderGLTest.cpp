// Objects destroyed while something still holds them, in the order a cleaner or an app's own
// teardown may pick, on Mesa's GL ES driver:
//  - a state in shape slots (two shapes, two passes) that the render manager also has as the
//    current state of its slot: every slot is emptied, and the next frames draw the pixels of
//    shapes that never had it (a render or blend state's GL settings are withdrawn too);
//  - a geometry (interleaved, nine-patch) held by a shape: draw, hit tests, frustum test and a
//    draw after a context loss answer as for a shape that never had one;
//  - a texture image or framebuffer texture buffer held by a texture state: texture 0 is bound;
//  - a camera held by its target, a target held by its camera, a colour buffer held by a
//    framebuffer target: sizing, making live and framing log and do nothing.
// Each destroy logs one line under the holder's class. The sanitizer build turns any read of
// the freed object into a failure.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "math/Matrix4x4.h"
#include "mesh/InterleavedGeometryBuffers.h"
#include "mesh/NinePatch.h"
#include "platform/GlContextLink.h"
#include "render/BlendState.h"
#include "render/Camera.h"
#include "render/Es2ActivityNativeRenderTarget.h"
#include "render/RenderManager.h"
#include "render/RenderState.h"
#include "render/Shape3D.h"
#include "shading/LightState.h"
#include "shading/MaterialState.h"
#include "shading/ShaderState.h"
#include "shading/ShaderType.h"
#include "support/EmbeddedJvm.h"
#include "support/LogCapture.h"
#include "support/RenderManagerTest.h"
#include "texture/Es2FboBitmapBuffer.h"
#include "texture/Es2FboRenderTarget.h"
#include "texture/Es2FboTextureBuffer.h"
#include "texture/Texture2DState.h"
#include "texture/TextureImage.h"

namespace {

using testsupport::LogCapture;

// Each test puts an object into a holder, checks that it is in use there, destroys it and then
// looks at the holder's getters, the captured log and what the next calls do. The fixture supplies
// a camera, an on-screen target and two shapes sharing one quad and one shader, and drawFrame()
// turns a frame of the first shape into one pixel to compare. Parameterized suites take the object
// from a factory in their case table, so one test body serves several classes. Log capture starts
// right before the object is destroyed, because the tests count lines and setup must not add to
// them.
constexpr int kSize = 64;

// Alpha is left out: frames are compared by colour alone.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print both colours when a
// comparison fails.
void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Reads from the framebuffer bound at the time, with y counted from the bottom. The buffer starts
// zeroed, so a failed read gives black instead of stray memory.
Rgb pixelAt(int x, int y) {
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// The background: blue at one half, so that an additive blend shows.
const Rgb kBackground = {0, 0, 128};

// The base of all suites here. SetUp() leaves a scene that is ready to draw, with both shapes live
// and holding the same quad and shader; a test then replaces only the part it wants to destroy.
class DestroyOrderGLTest : public testsupport::RenderManagerGLTest {
public:
    // Returns a live shader state owned by the caller. Its cache path is noted so that TearDown()
    // can delete the file; a second shader in the same test needs a name of its own, or both would
    // share one path. Public because the factories in the case table call it from outside the
    // class.
    std::unique_ptr<ShaderState> unlitShader(const std::string& name) {
        cacheFiles.push_back(cacheDir + "/" + name);
        auto state = std::make_unique<ShaderState>(cacheFiles.back().c_str());
        state->setShaderType(ShaderType::NOLITNOTEXTURE);
        state->setLive(true, renderManager.get());
        return state;
    }

protected:
    void SetUp() override {
        RenderManagerGLTest::SetUp();
        // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not
        // a pointer to a literal. If it fails, the assertion leaves SetUp() and GoogleTest skips
        // the test body but still runs TearDown().
        char pattern[] = "/tmp/lumenx-lifetimes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        cacheDir = pattern;
        testsupport::frameOnScreen(camera, target, kSize);
        // Must match kBackground: 0.5 * 255 is 127.5, stored as 128 in an 8-bit blue channel.
        target.setClearColor(0.0f, 0.0f, 0.5f, 1.0f);
        camera.setPickRegionSize(1, 1);
        camera.setWorldTransform(matrix4x4::Identity());
        camera.setLive(true, renderManager.get());
        shader = unlitShader("shader");
        // A 2 x 2 quad two units in front of the camera covers pixels 16..47 (16 a unit).
        quad = std::make_unique<InterleavedGeometryBuffers>();
        quad->setQuadGeom(2, 2, 0, 1, 1, 0, kOrange, kOrange, kOrange, kOrange);
        quad->setLive(true);
        // Both shapes get the shader in passes 0 and 1, but drawFrame() draws only the first shape
        // in pass 0. The second one serves as another holder, or as the shape to compare with.
        for (Shape3D* s : {&shape, &other}) {
            matrix4x4 world;
            MatrixTranslationF(world, 0, 0, -2);
            s->setWorldTransform(world);
            s->setGeometryBuffer(quad.get());
            s->setState(shader.get(), STATE_SHADER, 0);
            s->setState(shader.get(), STATE_SHADER, 1);
            s->setLive(true, renderManager.get());
        }
    }
    void TearDown() override {
        testsupport::takePendingException(env);
        // The files have to go first, since rmdir() removes only an empty directory. A file that
        // was never written just makes unlink() fail, which does no harm.
        for (const std::string& f : cacheFiles) unlink(f.c_str());
        rmdir(cacheDir.c_str());
    }

    // One frame of the shape, pass 0; the pixel at the centre of the quad.
    Rgb drawFrame() {
        // The order matters: the pass is chosen after preDraw() has begun the frame and before the
        // shape draws, and the pixel is read after postDraw(). That pixel is (32, 32), well inside
        // the 16..47 the quad covers, so it shows the background only if the quad was not drawn.
        camera.preDraw(nullptr);
        camera.setActiveCameraPass(0);
        shape.draw(0, &camera);
        camera.postDraw(nullptr);
        return pixelAt(kSize / 2, kSize / 2);
    }

    // The unsigned literal is larger than the largest int, so the cast spells out the conversion
    // to the negative int with the same bits.
    static constexpr int kOrange = static_cast<int>(0xFFFF8040u);

    std::string cacheDir;
    std::vector<std::string> cacheFiles;
    // Members are destroyed in reverse order of declaration: the shapes first, then the quad and
    // the shader, then the camera and last its target. Every holder in the fixture therefore goes
    // before what it holds; keep that order when adding members.
    Es2ActivityNativeRenderTarget target;
    Camera camera;
    std::unique_ptr<ShaderState> shader;
    std::unique_ptr<InterleavedGeometryBuffers> quad;
    Shape3D shape;
    Shape3D other;
};

// ---------------------------------------------------------------- states in slots

struct HeldStateCase {
    const char* name;
    // A plain int, as setState() and currentState() are called with it; getState() needs the cast
    // to StateName.
    int slot;
    // Whether the state shows in the pixels, so that its loss must show too.
    bool changesPicture;
    // Gets the fixture because the shader case needs its cache directory and render manager. The
    // other factories ignore it.
    std::function<std::unique_ptr<State>(DestroyOrderGLTest&)> make;
};

class HeldState : public DestroyOrderGLTest, public ::testing::WithParamInterface<HeldStateCase> {};

// The reference is a frame drawn with the slot empty, taken before the state exists. Frames after
// the destruction must equal it exactly, which covers both a pointer left in a slot and GL
// settings left switched on.
TEST_P(HeldState, LeavesEverySlotAndTheNextFramesAreThoseOfShapesThatNeverHadIt) {
    const HeldStateCase& c = GetParam();
    // Needed for the shader case, where SetUp() has already filled this slot: its reference frame
    // is the one drawn with no shader in pass 0.
    shape.setState(nullptr, c.slot, 0);
    const Rgb without = drawFrame();

    std::unique_ptr<State> state = c.make(*this);
    shape.setState(state.get(), c.slot, 0);
    // Held twice more: by the shape in another pass, and by a second shape.
    shape.setState(state.get(), c.slot, 1);
    other.setState(state.get(), c.slot, 0);
    // Besides giving the pixel, this draw is what makes the state the render manager's current one
    // for its slot, as asserted below. Without it the later check for a null current state would
    // prove nothing.
    const Rgb with = drawFrame();
    if (c.changesPicture) {
        // Guards the final comparison: if the state made no difference while held, equal pixels
        // after its loss would say nothing.
        ASSERT_NE(with, without);
    }
    ASSERT_EQ(renderManager->currentState(c.slot), state.get());

    LogCapture log;
    // The state sits in three shape slots and in the render manager at this point, yet exactly one
    // line is expected, not one per slot.
    state.reset();
    EXPECT_EQ(shape.getState(static_cast<StateName>(c.slot), 0), nullptr);
    EXPECT_EQ(shape.getState(static_cast<StateName>(c.slot), 1), nullptr);
    EXPECT_EQ(other.getState(static_cast<StateName>(c.slot), 0), nullptr);
    EXPECT_EQ(renderManager->currentState(c.slot), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "Shape3D");
    EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);

    // Two frames, so that the second also shows that the first left nothing behind that changes
    // the picture.
    EXPECT_EQ(drawFrame(), without);
    EXPECT_EQ(drawFrame(), without);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    DestroyOrder, HeldState,
    ::testing::Values(HeldStateCase{"Shader", STATE_SHADER, true,
                                    [](DestroyOrderGLTest& t) { return t.unlitShader("held"); }},
                      // Red not written: the quad shows the background's red.
                      HeldStateCase{"RenderStateMaskingRed", STATE_RENDER, true,
                                    [](DestroyOrderGLTest&) {
                                        auto s = std::make_unique<RenderState>();
                                        s->setColorMask(0, 1, 1, 1);
                                        return std::unique_ptr<State>(std::move(s));
                                    }},
                      // Added to the background.
                      HeldStateCase{"AdditiveBlendState", STATE_SLOT4, true,
                                    [](DestroyOrderGLTest&) {
                                        auto s = std::make_unique<BlendState>();
                                        // Source and destination both count in full, and the sum
                                        // is clamped at 255. The quad's blue is thus raised by the
                                        // background's 128, which a plain overwrite would not do.
                                        s->setBlendFunc(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
                                        s->setBlendOp(GL_FUNC_ADD, GL_FUNC_ADD);
                                        return std::unique_ptr<State>(std::move(s));
                                    }},
                      HeldStateCase{"Material", STATE_MATERIAL, false,
                                    [](DestroyOrderGLTest&) {
                                        // The fixture's shader is of the type NOLITNOTEXTURE, so a
                                        // material is not expected to show, and the same goes for
                                        // the light and texture cases below. These cases check the
                                        // slots, the current state and the log line, and that the
                                        // picture stays the same.
                                        auto s = std::make_unique<MaterialState>();
                                        s->setDiffuseColor(0.5f, 0.5f, 0.5f);
                                        return std::unique_ptr<State>(std::move(s));
                                    }},
                      HeldStateCase{"LightState", STATE_LIGHTS, false,
                                    [](DestroyOrderGLTest&) {
                                        return std::unique_ptr<State>(
                                            std::make_unique<LightState>());
                                    }},
                      HeldStateCase{"TextureState", STATE_TEXTURE0, false,
                                    [](DestroyOrderGLTest&) {
                                        return std::unique_ptr<State>(
                                            std::make_unique<Texture2DState>());
                                    }}),
    [](const ::testing::TestParamInfo<HeldStateCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- geometry

struct HeldGeometryCase {
    const char* name;
    // Returns geometry that is not live yet; the test makes it live itself.
    std::function<std::unique_ptr<GeometryBuffers>()> make;
};

class HeldGeometry : public DestroyOrderGLTest,
                     public ::testing::WithParamInterface<HeldGeometryCase> {};

// The second shape is stripped of its geometry and acts as the control. Where the right answer for
// a shape without geometry is not obvious, the test compares the two shapes instead of fixing a
// value.
TEST_P(HeldGeometry, TheShapeAnswersAsOneThatNeverHadGeometry) {
    std::unique_ptr<GeometryBuffers> geometry = GetParam().make();
    geometry->setLive(true);
    shape.setGeometryBuffer(geometry.get());
    other.setGeometryBuffer(nullptr);  // the shape that never had one
    ASSERT_NE(drawFrame(), kBackground);
    // The ray starts at the camera and runs along negative z, straight into the middle of the
    // shape two units away. Both forms of hitTest() must hit first, so that the changed answers
    // below come from the loss of the geometry.
    const vector4 origin{0, 0, 0, 1};
    const vector3 ahead{0, 0, -1};
    float uvt[3] = {}, point[3] = {};
    ASSERT_TRUE(shape.hitTest(&camera, origin, ahead, uvt, point));
    ASSERT_TRUE(shape.hitTest(&camera, origin, ahead));

    LogCapture log;
    geometry.reset();
    EXPECT_EQ(shape.getGeometryBuffer(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "Shape3D");
    EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);

    EXPECT_EQ(drawFrame(), kBackground);
    EXPECT_FALSE(shape.hitTest(&camera, origin, ahead, uvt, point));
    // Only the form with outputs is required to miss. This one has to give whatever the control
    // shape gives.
    EXPECT_EQ(shape.hitTest(&camera, origin, ahead), other.hitTest(&camera, origin, ahead));
    EXPECT_EQ(shape.getWorldBound().getRadius(), other.getWorldBound().getRadius());
    EXPECT_EQ(shape.inFrustum(&camera), other.inFrustum(&camera));

    // Everything loses its names; the shader and the shape come back, the geometry is gone.
    GlContextLink::contextLost();
    shader->setLive(true, renderManager.get());
    quad->setLive(true);
    shape.setLive(true, renderManager.get());
    EXPECT_EQ(drawFrame(), kBackground);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    DestroyOrder, HeldGeometry,
    ::testing::Values(HeldGeometryCase{"Interleaved",
                                       [] {
                                           auto g = std::make_unique<InterleavedGeometryBuffers>();
                                           // The value -1 has all bits set, so every channel is at
                                           // its maximum whatever the channel order. The quad
                                           // cannot be mistaken for the background of (0, 0, 128).
                                           g->setQuadGeom(2, 2, 0, 1, 1, 0, -1, -1, -1, -1);
                                           return std::unique_ptr<GeometryBuffers>(std::move(g));
                                       }},
                      HeldGeometryCase{"NinePatch",
                                       [] {
                                           return std::unique_ptr<GeometryBuffers>(
                                               std::make_unique<NinePatch>(0.5f, 0.5f, 2, 2, 0, 1,
                                                                           0, 1));
                                       }}),
    [](const ::testing::TestParamInfo<HeldGeometryCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- texture images

struct HeldImageCase {
    const char* name;
    // Makes the image live with storage; returns it and hands out what owns it.
    std::function<TextureImage*(std::shared_ptr<void>& owner)> make;
};

class HeldImage : public DestroyOrderGLTest, public ::testing::WithParamInterface<HeldImageCase> {};

// The image is used through a raw pointer while the owner keeps it alive. A shared_ptr<void>
// remembers how to destroy what it was made from, so one reset() serves both a lone image and a
// buffer that brings its image along. The raw pointer must not be used after that.
TEST_P(HeldImage, TheTextureStateBindsTextureZeroAsWithoutAnImage) {
    std::shared_ptr<void> owner;
    TextureImage* image = GetParam().make(owner);
    // The name must not be 0, or the binding before and after the loss would look the same.
    ASSERT_NE(image->getTextureId(), 0u);
    Texture2DState state;
    state.setLive(true, renderManager.get());
    state.setTextureImage(image);
    state.bindTexture();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    ASSERT_EQ(bound, static_cast<GLint>(image->getTextureId()));

    LogCapture log;
    owner.reset();
    EXPECT_EQ(state.getTextureImage(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "Texture2DState");
    EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);
    // GL itself puts the binding back to 0 when a bound texture is deleted, so the value alone
    // does not tell who did it. The log line checked below shows that bindTexture() took its path
    // for a missing image.
    state.bindTexture();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(log.contains("Texture2DState",
                             "bindTexture() without a live texture image, "
                             "texture 0 bound"));
}

INSTANTIATE_TEST_SUITE_P(
    DestroyOrder, HeldImage,
    ::testing::Values(HeldImageCase{"BitmapImage",
                                    [](std::shared_ptr<void>& owner) {
                                        auto image = std::make_shared<TextureImage>();
                                        image->setLive(true);
                                        unsigned char texel[4] = {255, 0, 0, 255};
                                        image->bindImage(0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
                                        // The owner is set before the raw pointer is returned;
                                        // otherwise the image would die with the local shared_ptr
                                        // at the end of the factory.
                                        owner = image;
                                        return image.get();
                                    }},
                      HeldImageCase{"FramebufferTextureBuffer",
                                    [](std::shared_ptr<void>& owner) {
                                        auto buffer = std::make_shared<Es2FboTextureBuffer>();
                                        buffer->setSize(4, 4);
                                        buffer->setLive(true);
                                        buffer->bindTexture();
                                        owner = buffer;
                                        // The state gets the buffer's image, not the buffer.
                                        // Destroying the buffer must therefore also clear the
                                        // pointer to that image in the state.
                                        return buffer->getTexture();
                                    }}),
    [](const ::testing::TestParamInfo<HeldImageCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- cameras, targets, buffers

TEST_F(DestroyOrderGLTest, ACameraDestroyedLeavesBothKindsOfTargetWithoutOne) {
    Es2ActivityNativeRenderTarget screen;
    Es2FboRenderTarget fbo;
    Es2FboBitmapBuffer buffer;
    // With a buffer in place, the camera is the only thing the framebuffer target lacks later on.
    fbo.setBuffer(&buffer);
    struct {
        RenderTarget* target;
        const char* tag;
    } targets[] = {{&screen, "Es2ActivityNativeRenderTarget"}, {&fbo, "Es2FboRenderTarget"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.tag);
        auto held = std::make_unique<Camera>();
        held->setFrustum(1.0f, 100.0f, 1.5707964f);
        held->setRenderTarget(t.target);
        // The camera is live when it is destroyed, and one line is expected. In the test of
        // holders out of use the camera is never made live, and none is.
        held->setLive(true, renderManager.get());
        ASSERT_EQ(t.target->getCamera(), held.get());
        LogCapture log;
        held.reset();
        EXPECT_EQ(t.target->getCamera(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].tag, "RenderTarget");
        EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);
        // Drops the line about the destruction, so the checks below see only what the calls
        // without a camera write.
        log.clear();
        t.target->setSize(32, 32);
        t.target->computeProjection();
        t.target->setLive(true);
        t.target->preDraw();
        EXPECT_TRUE(log.contains("RenderTarget",
                                 "computeProjection without a camera: no frustum to project with"));
        EXPECT_TRUE(log.contains(t.tag, "preDraw without a camera: frame not started"));
    }
    // The buffer is declared after the target and so is destroyed before it, while still set
    // there. The target is taken out of use first.
    fbo.setLive(false);
}

// Taken out of use first, as a scene is before it is torn down: any order, not a word.
TEST_F(DestroyOrderGLTest, HoldersOutOfUseLoseTheirObjectsWithoutALine) {
    auto material = std::make_unique<MaterialState>();
    auto geometry = std::make_unique<InterleavedGeometryBuffers>();
    auto image = std::make_unique<TextureImage>();
    auto eye = std::make_unique<Camera>();
    Texture2DState texture;
    texture.setTextureImage(image.get());
    shape.setState(material.get(), STATE_MATERIAL, 0);
    shape.setGeometryBuffer(geometry.get());
    // SetUp() made this shape live. The texture state, the screen target and the camera in this
    // test never were, so after this call no holder is in use.
    shape.setLive(false, renderManager.get());
    Es2ActivityNativeRenderTarget screen;
    eye->setRenderTarget(&screen);

    LogCapture log;
    material.reset();
    geometry.reset();
    image.reset();
    eye.reset();
    EXPECT_TRUE(log.lines().empty());
    // Silence does not mean the pointers may stay: each holder must have let go of its object just
    // as a live one does.
    EXPECT_EQ(shape.getState(STATE_MATERIAL, 0), nullptr);
    EXPECT_EQ(shape.getGeometryBuffer(), nullptr);
    EXPECT_EQ(texture.getTextureImage(), nullptr);
    EXPECT_EQ(screen.getCamera(), nullptr);
}

// The reverse of the camera test: here the camera is the holder. It stays live and must still
// accept a new transform, setLive() and a whole frame's calls, with preDraw() and
// setActiveCameraPass() each logging that they were ignored.
TEST_F(DestroyOrderGLTest, ATargetDestroyedLeavesItsCameraWithoutOne) {
    Camera held;
    held.setFrustum(1.0f, 100.0f, 1.5707964f);
    auto screen = std::make_unique<Es2ActivityNativeRenderTarget>();
    held.setRenderTarget(screen.get());
    screen->setSize(kSize, kSize);
    held.setLive(true, renderManager.get());
    LogCapture log;
    screen.reset();
    EXPECT_EQ(held.getRenderTarget(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "Camera");
    EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);
    log.clear();
    held.setWorldTransform(matrix4x4::Identity());
    held.setLive(true, renderManager.get());
    held.preDraw(nullptr);
    held.setActiveCameraPass(0);
    held.postDraw(nullptr);
    EXPECT_TRUE(log.contains("Camera", "preDraw without a render target: ignored"));
    EXPECT_TRUE(log.contains("Camera", "setActiveCameraPass without a render target: ignored"));
}

struct HeldBufferCase {
    const char* name;
    // Returns the common base type, so both kinds of buffer go through the same test body.
    std::function<std::unique_ptr<Es2FboBuffer>()> make;
};

class HeldBuffer : public DestroyOrderGLTest,
                   public ::testing::WithParamInterface<HeldBufferCase> {};

TEST_P(HeldBuffer, TheFramebufferTargetFramesNothingAsWithoutABuffer) {
    std::unique_ptr<Es2FboBuffer> buffer = GetParam().make();
    Es2FboRenderTarget fbo;
    Camera eye;
    eye.setFrustum(1.0f, 100.0f, 1.5707964f);
    eye.setRenderTarget(&fbo);
    // The buffer has to be set before the size, because setSize() without one stores nothing, as
    // the log check further down shows.
    fbo.setBuffer(buffer.get());
    fbo.setSize(16, 16);
    eye.setWorldTransform(matrix4x4::Identity());
    fbo.setLive(true);
    eye.setLive(true, renderManager.get());
    // The target must really be live here, or the checks on its framebuffer at the end would pass
    // without anything having been released.
    ASSERT_TRUE(fbo.isLive());
    // One complete frame with the buffer in place, so that the loss hits a target that has already
    // been used.
    eye.preDraw(nullptr);
    eye.postDraw(nullptr);

    LogCapture log;
    buffer.reset();
    EXPECT_EQ(fbo.getBuffer(), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].tag, "Es2FboRenderTarget");
    EXPECT_EQ(log.lines()[0].priority, LogCapture::kWarn);
    log.clear();
    // Both the new size and the frame are asked for without a buffer. Each of the three calls on
    // the target must log its own line and go no further.
    fbo.setSize(8, 8);
    eye.preDraw(nullptr);
    eye.postDraw(nullptr);
    EXPECT_TRUE(log.contains("Es2FboRenderTarget", "setSize without a buffer: size not stored"));
    EXPECT_TRUE(log.contains("Es2FboRenderTarget", "preDraw without a buffer: frame not started"));
    EXPECT_TRUE(log.contains("Es2FboRenderTarget", "postDraw without a buffer: nothing to finish"));
    // Its own framebuffer and depth buffer still go with the live state.
    const GLuint framebuffer = fbo.getFramebuffer();
    // The framebuffer's name was fetched just before, while the target was still live, so that GL
    // can be asked about that very name afterwards. Losing the buffer must not keep the target
    // from deleting what it made itself.
    eye.setLive(false, renderManager.get());
    fbo.setLive(false);
    EXPECT_FALSE(fbo.isLive());
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    DestroyOrder, HeldBuffer,
    ::testing::Values(
        HeldBufferCase{
            "BitmapBuffer",
            [] { return std::unique_ptr<Es2FboBuffer>(std::make_unique<Es2FboBitmapBuffer>()); }},
        HeldBufferCase{
            "TextureBuffer",
            [] { return std::unique_ptr<Es2FboBuffer>(std::make_unique<Es2FboTextureBuffer>()); }}),
    [](const ::testing::TestParamInfo<HeldBufferCase>& info) { return info.param.name; });

}  // namespace
