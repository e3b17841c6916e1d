#pragma once
// Moves the orthographic camera on its object to a zoomed-in place and size and back again, over
// 1.25 s of game time, and removes itself once it is back at rest.
#include <vector>

#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

class CameraZoom : public tt::Component {
    TT_COMPONENT(CameraZoom)
  public:
    tt::Vec3 toPosition;
    float value = 0;
    tt::Vec3 initialPos;     // overwritten at start with the camera's place
    float initialvalue = 0;  // and size

    void ZoomIn();
    void ZoomOut();

    // A canvas that a companion zoom switched to world space goes back to `mode` once the camera
    // is at rest again. The first mode remembered for a canvas wins.
    void remember_canvas(tt::Canvas& canvas, tt::Canvas::RenderMode mode);

    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void start() override;
    void update() override;  // move step

    bool zooming_in() const { return doZoomIn; }

  private:
    struct SavedCanvas {
        tt::Ref<tt::Canvas> canvas;
        tt::Canvas::RenderMode renderMode = tt::Canvas::RenderMode::ScreenSpaceOverlay;
        void describe(tt::Describer& d) { d("canvas", canvas)("renderMode", renderMode); }
    };
    void restore_canvases();

    bool doZoomIn = false;
    float t = 0;
    float pos_t = 0;
    tt::Ref<tt::Camera> cache_camera;
    float init_ortho = 0;
    tt::Vec3 lastPosition;
    std::vector<SavedCanvas> saved_;
};

}  // namespace game
