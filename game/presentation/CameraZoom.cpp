#include "game/presentation/CameraZoom.h"

#include "engine/Engine.h"

namespace game {

namespace {
// Two places closer than 1e-5 units count as the same.
constexpr float kArrived = 9.9999994e-11f;
}  // namespace

void CameraZoom::describe(tt::Describer& d) {
    d("toPosition", toPosition)("value", value)("initialPos", initialPos)("initialvalue",
                                                                          initialvalue);
    d.state("doZoomIn", doZoomIn)
        .state("t", t)
        .state("pos_t", pos_t)
        .state("cache_camera", cache_camera);
    d.state("init_ortho", init_ortho)
        .state("lastPosition", lastPosition)
        .state("savedCanvases", saved_);
}

void CameraZoom::operations(tt::Ops& ops) {
    ops.add("ZoomIn", [this] { ZoomIn(); });
    ops.add("ZoomOut", [this] { ZoomOut(); });
}

// Only the size's progress restarts; the position's runs on.
void CameraZoom::ZoomIn() {
    t = 0;
    doZoomIn = true;
}

void CameraZoom::ZoomOut() {
    t = 0;
    doZoomIn = false;
}

void CameraZoom::remember_canvas(tt::Canvas& canvas, tt::Canvas::RenderMode mode) {
    for (auto& s : saved_)
        if (s.canvas.get() == &canvas) return;
    saved_.push_back({tt::Ref<tt::Canvas>(&canvas), mode});
}

void CameraZoom::restore_canvases() {
    for (auto& s : saved_)
        if (tt::Canvas* c = s.canvas.get()) c->renderMode = s.renderMode;
    saved_.clear();
}

void CameraZoom::start() {
    cache_camera = object().get_component<tt::Camera>();
    if (cache_camera) initialvalue = init_ortho = cache_camera->orthographicSize;
    initialPos = object().world_position();
    lastPosition = {initialPos.x, initialPos.y, -10};
}

void CameraZoom::update() {
    tt::Camera* cam = cache_camera.get();
    if (!cam) return;
    const tt::Vec3 target = doZoomIn ? toPosition : initialPos;
    const float size = doZoomIn ? value : initialvalue;
    const tt::Vec3 here = object().world_position();

    if ((here - target).sqr_length() < kArrived) {
        engine().log().info("***********");
        lastPosition = {here.x, here.y, -10};
        init_ortho = cam->orthographicSize;
        t = pos_t = 0;
        if (!doZoomIn) {
            restore_canvases();
            engine().destroy(this);
        }
        return;
    }

    // From the place and size saved at the last arrival, not from where the camera is now; z is
    // held at -10, so a target off that plane is never reached.
    const float p = tt::clamp01(pos_t);
    object().set_world_position({lastPosition.x + (target.x - lastPosition.x) * p,
                                 lastPosition.y + (target.y - lastPosition.y) * p, -10});
    cam->orthographicSize = init_ortho + tt::clamp01(t) * (size - init_ortho);
    const float grow = engine().time().delta * 0.04f * 20;
    t += grow;
    pos_t += grow;
    engine().log().info("++++++++++");
}

}  // namespace game
