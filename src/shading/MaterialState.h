// Surface colours of a shape, held in its material slot (STATE_MATERIAL). The state issues no
// GL calls: preDraw/postDraw and the live protocol are State's, and the per-draw uniform feeding
// reads the values below while the shape is drawn. Everything starts at 0, so a material whose
// setters were never called is black and fully transparent.
#pragma once

#include "render/State.h"

class MaterialState : public State {
public:
    MaterialState() = default;
    ~MaterialState() override;

    void setAmbientColor(float r, float g, float b);
    void setDiffuseColor(float r, float g, float b);
    void setSpecularColor(float r, float g, float b);
    void setShininess(float shininess) { mShininess = shininess; }
    void setAlpha(float alpha) { mAlpha = alpha; }

    // Colours are r, g, b, three floats each, sent as vec3 (the diffuse one as the xyz of
    // a vec4 whose w is getAlpha()). The pointers stay valid for the state's lifetime.
    const float* getAmbientColor() const { return mAmbient; }
    const float* getDiffuseColor() const { return mDiffuse; }
    const float* getSpecularColor() const { return mSpecular; }
    // Specular exponent of the surface.
    float getShininess() const { return mShininess; }
    // Opacity: the fourth component beside the diffuse colour.
    float getAlpha() const { return mAlpha; }

private:
    float mAmbient[3] = {0, 0, 0};
    float mDiffuse[3] = {0, 0, 0};
    float mSpecular[3] = {0, 0, 0};
    float mShininess = 0;
    float mAlpha = 0;
};
