/*
 * Copies colours component by component into the state's own arrays, so a pointer obtained earlier
 * from a getter sees the new values.
 */
#include "shading/MaterialState.h"

namespace {

void store(float* out, float r, float g, float b) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

}  // namespace

MaterialState::~MaterialState() = default;

void MaterialState::setAmbientColor(float r, float g, float b) {
    store(mAmbient, r, g, b);
}

void MaterialState::setDiffuseColor(float r, float g, float b) {
    store(mDiffuse, r, g, b);
}

void MaterialState::setSpecularColor(float r, float g, float b) {
    store(mSpecular, r, g, b);
}
