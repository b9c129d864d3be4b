// Es2Shape3D.getWorldBoundImpl as the JVM calls it: the geometry's sphere through the world
// matrix, the radius by the largest scale; a shape without geometry writes nothing.
#include <gtest/gtest.h>
#include <jni.h>

#include "SceneFixture.h"

extern "C" {
jboolean Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_getWorldBoundImpl(JNIEnv*, jobject,
                                                                                  jlong,
                                                                                  jfloatArray);
}

namespace {

class ShapeWorldBoundJniTest : public SceneGLTest {
protected:
    bool worldBound(Shape3D& shape, float out[4]) {
        jfloatArray array = env->NewFloatArray(4);
        env->SetFloatArrayRegion(array, 0, 4, out);
        const bool found = Java_com_veltrano_lumenx_renderer_nativees2_Es2Shape3D_getWorldBoundImpl(
            env, nullptr, reinterpret_cast<jlong>(&shape), array);
        env->GetFloatArrayRegion(array, 0, 4, out);
        env->DeleteLocalRef(array);
        return found;
    }
};

TEST_F(ShapeWorldBoundJniTest, IsTheGeometrySphereInWorldSpace) {
    // Sphere (1, 2, 3) radius 1.5, scaled by (2, 1, 0.5) and moved by (10, 0, 0): centre
    // (12, 2, 1.5), radius 1.5 times the largest scale, 2.
    geometries.push_back(
        std::make_unique<JournalGeometry>("g", &journal, Sphere(vector3{1, 2, 3}, 1.5f)));
    Shape3D shape;
    shape.setGeometryBuffer(geometries.back().get());
    Transform3D placement = Transform3D::neutral();
    placement.scale[0] = 2.0f;
    placement.scale[2] = 0.5f;
    placement.translation[0] = 10.0f;
    placement.flags = Transform3D::SCALE | Transform3D::TRANSLATION;
    shape.setLocalTransform(placement);
    shape.computeTransform(false);
    float out[4] = {};
    ASSERT_TRUE(worldBound(shape, out));
    EXPECT_FLOAT_EQ(out[0], 12.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    EXPECT_FLOAT_EQ(out[3], 3.0f);
}

TEST_F(ShapeWorldBoundJniTest, AShapeWithoutGeometryWritesNothing) {
    Shape3D shape;
    float out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(worldBound(shape, out));
    EXPECT_EQ(out[3], 7.0f);
}

}  // namespace
