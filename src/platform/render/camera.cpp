/*
 * Picks the camera to draw and converts between world space and screen pixels. Both conversions
 * build on the same projection times view product, using the current screen size, so they stay
 * consistent with each other.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/render/screen.h"

namespace gw {

REGISTER_COMPONENT(Camera, fieldOfView, nearClip, farClip, clearColor, depth, orthographic, orthographicSize);

Camera* Camera::Shown(const Scene& scene) {
    Camera* best = nullptr;
    for (Camera* c : scene.FindAll<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Camera::main() {
    Engine* e = Engine::TryGet();
    return e ? Shown(e->scene()) : nullptr;
}

Mat4 Camera::ViewMatrix() const {
    // The world looks along +z; GL's eye space along -z, hence the flipped z row.
    Mat4 world = Mat4::TRS(transform().position(), transform().rotation(), Vec3::One());
    Mat4 view = world.Inverse();
    for (int c = 0; c < 4; ++c) view.m[c * 4 + 2] = -view.m[c * 4 + 2];
    return view;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // A NaN aspect, as from a 0 by 0 screen, fails the comparison and also becomes 1.
    aspect = aspect > 1e-6f ? aspect : 1.0f;
    float n = std::max(nearClip, 1e-4f);
    // Far stays beyond near to avoid a zero depth range: near 0.3 with far 0.1 gives 0.301.
    float f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize;
        return Mat4::Ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return Mat4::Perspective(std::clamp(fieldOfView, 1.0f, 179.0f), aspect, n, f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Mat4 vp = ProjectionMatrix(w / h) * ViewMatrix();
    const float* m = vp.m;
    float cx = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    float cy = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    float cw = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    float distance = Dot(world - transform().position(), transform().forward());
    if (orthographic) cw = 1;
    // Points level with the camera would divide by zero. Points behind it have a negative cw and
    // come out mirrored, so callers should check z first.
    if (std::abs(cw) < 1e-9f) cw = 1e-9f;
    // Maps -1..1 to pixels: cx / cw of 0.5 on an 800 pixel width gives 0.75 * 800 = 600.
    return {(cx / cw * 0.5f + 0.5f) * w, (cy / cw * 0.5f + 0.5f) * h, distance};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float nx = screen.x / w * 2 - 1, ny = screen.y / h * 2 - 1;
    Mat4 inv = (ProjectionMatrix(w / h) * ViewMatrix()).Inverse();
    auto unproject = [&](float z) {
        const float* m = inv.m;
        float x = m[0] * nx + m[4] * ny + m[8] * z + m[12];
        float y = m[1] * nx + m[5] * ny + m[9] * z + m[13];
        float zz = m[2] * nx + m[6] * ny + m[10] * z + m[14];
        float ww = m[3] * nx + m[7] * ny + m[11] * z + m[15];
        return Vec3{x, y, zz} / (std::abs(ww) < 1e-12f ? 1e-12f : ww);
    };
    // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
    // camera's position. This also works for orthographic views.
    Vec3 a = unproject(-1), b = unproject(1);
    return {a, (b - a).normalized()};
}

}  // namespace gw
