// Linear-equation solving declared in Matrix4x4.h: used to take points back through a matrix
// that need not be affine.
#include "math/Matrix4x4.h"

void MatrixLinearEqSolveF(float* result, float** rows, int n) {
    if (n < 1) return;
    if (n == 1) {
        result[0] = rows[0][0] / rows[0][1];
        return;
    }
    float* last = rows[n - 1];
    // Pivot on the last variable: bring up the lowest row that has it and clear it from the
    // others, leaving n - 1 equations in n - 1 variables.
    for (int i = n - 1; i >= 0; --i) {
        if (rows[i][n] == 0.0f) continue;
        if (i != n - 1) {
            for (int k = 0; k <= n; ++k) {
                const float t = rows[i][k];
                rows[i][k] = last[k];
                last[k] = t;
            }
        }
        for (int j = 0; j < n - 1; ++j) {
            const float factor = rows[j][n] / last[n];
            for (int k = 0; k < n; ++k) rows[j][k] -= last[k] * factor;
        }
        break;
    }
    MatrixLinearEqSolveF(result, rows, n - 1);
    float sum = last[0];
    for (int k = 1; k < n; ++k) sum -= last[k] * result[k - 1];
    result[n - 1] = sum / last[n];
}

void TransformBack(vector4* out, const vector4* in, const matrix4x4* m) {
    const float* e = m->m;
    const float constants[4] = {in->x, in->y, in->z, in->w};
    float storage[4][5];
    float* rows[4];
    for (int r = 0; r < 4; ++r) {
        storage[r][0] = constants[r];
        storage[r][1] = e[r];
        storage[r][2] = e[4 + r];
        storage[r][3] = e[8 + r];
        storage[r][4] = e[12 + r];
        rows[r] = storage[r];
    }
    float solution[4];
    MatrixLinearEqSolveF(solution, rows, 4);
    *out = {solution[0], solution[1], solution[2], solution[3]};
}
