#include "SpriteCache.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Blend.h"
#include "Files.h"
#include "Packed.h"
#include "PngFile.h"

namespace tt::sdl {

namespace {

// glibc tends to keep freed heap memory for reuse; trimming hands it back to the system. Does
// nothing with other C libraries.
void give_back_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Sprite data may keep its shape's params in a "params" object too.
nlohmann::json effective_params(const SpriteDef& def) {
    if (!def.params.is_object() || !def.params.contains("params") ||
        !def.params["params"].is_object())
        return def.params;
    // Inner values win over outer ones: {"color": "red", "params": {"color": "blue"}} gives blue.
    // The copy leaves the definition untouched, which matters because workers read it at the same
    // time.
    nlohmann::json p = def.params;
    for (auto& [k, v] : def.params["params"].items()) p[k] = v;
    return p;
}

// Leaves one core for the main thread and stays within 1 to 4: 8 cores give 4 workers, 3 give 2.
// `hardware_concurrency` may return 0 when the count is unknown, which gives 1.
unsigned art_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n > 1 ? n - 1 : 1u, 1u, 4u);
}

SDL_Texture* texture_of(SDL_Renderer* renderer, const Image& img) {
    // The surface only borrows the image's pixels, and SDL takes a non-const pointer, hence the
    // cast. Creating the texture copies them, so both the surface and the image may go afterwards.
    // Returns null if either step fails.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(img.argb.data()), img.w, img.h, 32,
                                           img.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return t;
}

// The picture, painted at stage size, `density` times as big (never bigger), its slices with it;
// the density it then has.
float shrink(Image& img, float density) {
    const int w = std::max(1, static_cast<int>(std::lround(img.w * density)));
    const int h = std::max(1, static_cast<int>(std::lround(img.h * density)));
    if (density >= 1 || (w >= img.w && h >= img.h) || img.argb.empty()) return 1;
    Image out;
    out.w = std::min(w, img.w);
    out.h = std::min(h, img.h);
    out.argb.resize(static_cast<size_t>(out.w) * out.h);
    shrink_area(img.argb.data(), img.w, img.w, img.h, out.argb.data(), out.w, out.w, out.h);
    for (int i = 0; i < 4; ++i)
        out.slice[i] = static_cast<int>(std::lround(img.slice[i] * density));
    // Rounded up, two slices could overlap.
    out.slice[0] = std::min(out.slice[0], out.w);
    out.slice[1] = std::min(out.slice[1], out.h);
    out.slice[2] = std::min(out.slice[2], out.w - out.slice[0]);
    out.slice[3] = std::min(out.slice[3], out.h - out.slice[1]);
    img = std::move(out);
    return density;
}

}  // namespace

float SpriteCache::density_for(float scale) {
    if (!(scale > 0)) return 1;
    return std::clamp(std::ceil(scale * 16.f) / 16.f, 1.f / 16, 1.f);
}

// Decides which sprites come from the atlas instead of being painted. The "hand" shape counts as
// an emoji too, with a default glyph when its params name none; `make_sprite` skips the same two
// cases, so the two must agree.
std::optional<std::string> emoji_of(const SpriteDef& def) {
    if (def.kind == SpriteDef::Kind::Emoji) return def.emoji;
    if (def.kind != SpriteDef::Kind::Shape || def.shape != "hand") return std::nullopt;
    const nlohmann::json p = effective_params(def);
    return p.is_object() && p.contains("emoji") && p["emoji"].is_string()
               ? p["emoji"].get<std::string>()
               : "\U0001F446";
}

struct PreparedArt {
    std::vector<Image> shapes;                 // per sprite: the drawn shape (w == 0: none)
    std::vector<float> density;                // per sprite: of its shape
    std::vector<std::string> warnings;         // per sprite
    std::vector<SDL_Surface*> pngs;            // per sprite: decoded PNG, or null
    std::vector<std::vector<uint8_t>> packed;  // per sprite: its shape's pixels deflated, if so
    ~PreparedArt() {
        for (SDL_Surface* s : pngs)
            if (s) SDL_FreeSurface(s);
    }
};

// The atlas read and decoded on a thread of its own: the longest piece of art, and needed by
// most screens, so it starts before anything else.
class AtlasJob {
  public:
    explicit AtlasJob(std::string dir) : dir_(std::move(dir)) {
        const auto body = [](void* self) {
            static_cast<AtlasJob*>(self)->run();
            return 0;
        };
        thread_ = SDL_CreateThread(body, "tt-atlas", this);
        // With no thread the read happens here, before the constructor returns, so `wait` and
        // `done` work the same either way.
        if (!thread_) run();
    }
    AtlasJob(const AtlasJob&) = delete;
    AtlasJob& operator=(const AtlasJob&) = delete;
    // Blocks until the read ends, because the thread writes into this object. There is no way to
    // cancel it half way.
    ~AtlasJob() { wait(); }

    const std::string& dir() const { return dir_; }
    bool done() const { return done_.load(); }
    // On the thread that made the job: returns once the atlas has been read.
    void wait() {
        // Also frees the thread handle, so it is cleared below: a second call, such as the one
        // from the destructor, then returns at once.
        if (thread_) SDL_WaitThread(thread_, nullptr);
        thread_ = nullptr;
    }

    AtlasImage image;  // read only once wait has returned
    std::string error;
    bool ok = false;

  private:
    void run() {
        ok = EmojiAtlas::read(dir_ + "/atlas", image, error);
        // Set last, so that whoever sees `done` as true also sees the finished `ok`, `image` and
        // `error`.
        done_.store(true);
    }

    const std::string dir_;
    SDL_Thread* thread_ = nullptr;
    std::atomic<bool> done_{false};
};

class ArtJob {
  public:
    // Task i makes sprite i. The workers take the tasks in the order of `order`, which holds
    // each once; those after its first `first` wait for go().
    ArtJob(const std::vector<SpriteDef>& defs, std::string data_dir, const LabelPainter& painter,
           const std::vector<size_t>& order, size_t first, unsigned threads, float density)
        : defs_(defs),
          data_dir_(std::move(data_dir)),
          painter_(painter),
          tasks_(defs.size()),
          order_(order),
          first_(first),
          density_(density),
          state_(new std::atomic<uint8_t>[tasks_]) {
        art.shapes.assign(defs.size(), Image{});
        art.density.assign(defs.size(), 1.f);
        art.warnings.assign(defs.size(), std::string{});
        art.pngs.assign(defs.size(), nullptr);
        art.packed.resize(defs.size());
        for (size_t t = 0; t < tasks_; ++t) state_[t].store(kWaiting);
        const auto body = [](void* self) {
            SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
            static_cast<ArtJob*>(self)->run();
            return 0;
        };
        for (unsigned k = 0; k < threads; ++k)
            if (SDL_Thread* t = SDL_CreateThread(body, "tt-art", this)) workers_.push_back(t);
    }
    ArtJob(const ArtJob&) = delete;
    ArtJob& operator=(const ArtJob&) = delete;
    ~ArtJob() {
        next_ = tasks_;  // the workers stop after the task in hand
        stopping_ = true;
        go();
        for (SDL_Thread* t : workers_) SDL_WaitThread(t, nullptr);
    }

    // From now on the shapes painted are kept deflated, but for those of `unpacked` (the first
    // screen's, drawn at once): in software nothing but new copies reads their pixels.
    void pack(const std::vector<bool>& unpacked) {
        std::lock_guard<std::mutex> hold(canvas_lock_);
        unpacked_ = unpacked;
        pack_.store(true);
    }

    // The rest of the tasks may begin.
    void go() {
        going_.store(true);
        going_.notify_all();
    }

    // On the main thread: returns once task `t` is made, making it here if no worker has
    // begun it.
    void wait_for(size_t t) {
        if (claim(t)) return make(t, false);
        for (uint8_t s; (s = state_[t].load()) != kMade;) state_[t].wait(s);
    }
    bool made(size_t t) const { return state_[t].load() == kMade; }

    PreparedArt art;  // a task's part is read only once wait_for has returned for it

  private:
    static constexpr uint8_t kWaiting = 0, kMaking = 1, kMade = 2;

    bool claim(size_t t) {
        uint8_t expected = kWaiting;
        return state_[t].compare_exchange_strong(expected, kMaking);
    }
    void run() {
        for (size_t k; (k = next_++) < tasks_;) {
            if (k >= first_ && !going_.load()) {
                going_.wait(false);
                if (stopping_) return;
            }
            if (claim(order_[k])) make(order_[k], true);
        }
    }
    // `in_turn`: on a worker, which waits its turn for canvas memory; the main thread never
    // waits for the workers' budget (on a busy machine they get little time).
    void make(size_t t, bool in_turn) {
        make_sprite(t, in_turn);
        state_[t].store(kMade);
        state_[t].notify_all();
    }
    void make_sprite(size_t i, bool in_turn) {
        const SpriteDef& def = defs_[i];
        const int w = std::max(2, static_cast<int>(std::lround(def.size.x)));
        const int h = std::max(2, static_cast<int>(std::lround(def.size.y)));
        if (def.kind == SpriteDef::Kind::Shape && def.shape != "hand") {
            // Shapes are painted in floats, 16 bytes a pixel: four big panels at once would
            // take more for a moment than all the sprites keep.
            const size_t canvas = size_t(w) * h * 16;
            {
                std::unique_lock<std::mutex> hold(canvas_lock_);
                if (in_turn)
                    canvas_free_.wait(hold, [&] {
                        return canvas_bytes_ == 0 || canvas_bytes_ + canvas <= kCanvasBudget;
                    });
                canvas_bytes_ += canvas;
            }
            art.shapes[i] =
                draw_shape(def.shape, w, h, effective_params(def), &painter_, &art.warnings[i]);
            art.density[i] = shrink(art.shapes[i], density_);
            if (pack_.load()) {
                bool keep = false;
                {
                    std::lock_guard<std::mutex> hold(canvas_lock_);
                    keep = i < unpacked_.size() && unpacked_[i];
                }
                Image& img = art.shapes[i];
                if (!keep && !img.argb.empty() &&
                    pack_pixels(img.argb.data(), img.argb.size(), art.packed[i]))
                    std::vector<uint32_t>().swap(img.argb);
            }
            {
                std::lock_guard<std::mutex> hold(canvas_lock_);
                canvas_bytes_ -= canvas;
            }
            canvas_free_.notify_all();
        } else if (def.kind == SpriteDef::Kind::Png) {
            const std::string path = data_dir_ + "/" + def.file;
            std::string why = "cannot be opened";
            art.pngs[i] = regular_or_asset(path) ? load_png(path, why) : nullptr;
            if (!art.pngs[i]) {
                art.warnings[i] = "cannot load " + path + ": " + why;
                art.shapes[i] = draw_shape("panel", w, h, {{"color", "#b0b8c4"}}, nullptr);
            }
        }
    }

    const std::vector<SpriteDef>& defs_;
    const std::string data_dir_;
    const LabelPainter& painter_;
    const size_t tasks_;
    const std::vector<size_t>& order_;
    const size_t first_;
    const float density_;
    std::atomic<bool> pack_{false};
    std::vector<bool> unpacked_;  // under canvas_lock_
    static constexpr size_t kCanvasBudget = size_t{4} << 20;
    std::mutex canvas_lock_;
    std::condition_variable canvas_free_;
    size_t canvas_bytes_ = 0;  // of the canvases being painted on
    std::unique_ptr<std::atomic<uint8_t>[]> state_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> going_{false}, stopping_{false};
    // SDL's own threads: SDL frees what it keeps per thread (its error text) only for those.
    std::vector<SDL_Thread*> workers_;
};

SpriteCache::SpriteCache(Fonts& fonts, EmojiAtlas& atlas, Warn warn)
    : fonts_(fonts), atlas_(atlas), warn_(std::move(warn)) {}

SpriteCache::~SpriteCache() {
    clear();
}

void SpriteCache::clear() {
    // Jobs go first: the art workers read `defs_` and `order_`, and both destructors wait for
    // their threads.
    art_job_.reset();
    atlas_job_.reset();
    free_sprites();
}

void SpriteCache::free_sprites() {
    for (auto& s : sprites_) {
        // Atlas sprites only borrow the atlas's texture or pixels, so the ownership flags decide
        // what is freed. Surfaces go before `sprites_.clear()`, which releases the `backing`
        // memory some of them point into.
        if (s.owned && s.texture) SDL_DestroyTexture(s.texture);
        if (s.owns_pixels && s.pixels) SDL_FreeSurface(s.pixels);
    }
    sprites_.clear();
    atlas_taken_ = false;
    next_to_take_ = 0;
}

void SpriteCache::read_atlas(const std::string& data_dir) {
    // A read of the same folder still held is reused, so this can be called ahead of `start` to
    // gain time. Another folder replaces the job, which waits for the old read to end.
    if (atlas_job_ && atlas_job_->dir() == data_dir) return;
    atlas_job_ = std::make_unique<AtlasJob>(data_dir);
}

void SpriteCache::start(std::vector<SpriteDef> defs, const std::string& data_dir,
                        const std::vector<int32_t>& first, float density) {
    art_job_.reset();
    free_sprites();
    atlas_.clear();
    read_atlas(data_dir);  // unless it is being read already
    defs_ = std::move(defs);
    opaque_.clear();
    data_dir_ = data_dir;
    density_ = std::clamp(density, 1.f / 16, 1.f);
    // What the first screen shows first, then the rest as listed. The rest wait for the first
    // frame: four painters slow the making of the window and its renderer down.
    order_.clear();
    std::vector<bool> queued(defs_.size(), false);
    for (int32_t i : first)
        if (i >= 0 && static_cast<size_t>(i) < defs_.size() && !queued[i]) {
            queued[i] = true;
            order_.push_back(static_cast<size_t>(i));
        }
    const size_t first_count = order_.empty() ? defs_.size() : order_.size();
    first_screen_ = queued;
    for (size_t i = 0; i < queued.size(); ++i)
        if (!queued[i]) order_.push_back(i);
    art_job_ = std::make_unique<ArtJob>(defs_, data_dir, painter_, order_, first_count,
                                        art_threads(), density_);
    if (software_ && packing_saves()) art_job_->pack(first_screen_);
}

bool SpriteCache::repaint(float density) {
    density = std::clamp(density, 1.f / 16, 1.f);
    if (density == density_ || defs_.empty()) return false;
    art_job_.reset();
    const bool atlas_taken = atlas_taken_;
    free_sprites();
    atlas_taken_ = atlas_taken;  // the emoji come from it as before
    density_ = density;
    order_.resize(defs_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    art_job_ = std::make_unique<ArtJob>(defs_, data_dir_, painter_, order_, order_.size(),
                                        art_threads(), density_);
    if (software_ && packing_saves()) art_job_->pack(first_screen_);
    sprites_.resize(defs_.size());
    return true;
}

void SpriteCache::use_renderer(SDL_Renderer* renderer, bool software) {
    renderer_ = renderer;
    software_ = software;
    if (art_job_ && software_ && packing_saves()) art_job_->pack(first_screen_);
    sprites_.resize(defs_.size());
}

void SpriteCache::take_atlas() {
    if (atlas_taken_ || !atlas_job_) return;
    // Marked before the outcome is known, so a failed atlas is reported once and not tried again
    // until the sprites are freed.
    atlas_taken_ = true;
    atlas_job_->wait();
    std::string error;
    const bool ok = atlas_job_->ok;
    // `adopt` runs only after a good read, so the message comes from whichever of the two steps
    // failed.
    if (!ok || !atlas_.adopt(renderer_, std::move(atlas_job_->image), software_, error))
        warn_((ok ? error : atlas_job_->error) +
              " (run the glyph_atlas build step); emoji are drawn as circles");
    atlas_job_.reset();
    std::vector<std::string> missing;
    for (const SpriteDef& def : defs_)
        if (auto emoji = emoji_of(def); emoji && !atlas_.find(*emoji)) missing.push_back(*emoji);
    if (!missing.empty()) {
        std::string list;
        // Names at most 12, to keep the warning short: with 14 missing it lists 12 and ends in "
        // ...", while the count still says 14.
        for (size_t i = 0; i < missing.size() && i < 12; ++i) list += " " + missing[i];
        if (missing.size() > 12) list += " ...";
        warn_(std::to_string(missing.size()) +
              " emoji are not in the atlas and are drawn as circles:" + list);
    }
}

size_t SpriteCache::bytes() const {
    size_t n = 0;
    for (const SpriteTex& st : sprites_) {
        n += st.backing.size() * sizeof(uint32_t) + st.packed.capacity();
        if (st.pixels && st.owns_pixels && st.backing.empty())
            n += size_t(st.pixels->pitch) * st.pixels->h;
        if (st.texture && st.owned) n += size_t(st.tex_w) * st.tex_h * 4;
    }
    return n;
}

SpriteTex* SpriteCache::get(int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= sprites_.size()) return nullptr;
    SpriteTex& st = sprites_[i];
    if (!st.made) take_sprite(static_cast<size_t>(i));
    // In software an emoji's own pixels are inflated once it is drawn, not when it is taken;
    // so are a packed shape's.
    if (software_ && !st.pixels) {
        if (!st.packed.empty()) {
            unpack(st);
        } else if (st.in_atlas) {
            if (auto emoji = emoji_of(defs_[i])) st.pixels = atlas_.glyph_pixels(*emoji);
        }
    }
    st.drawn_at = frame_;
    // An emoji's GPU texture is the atlas's, made by ensure_texture when first drawn.
    return st.texture || st.pixels || st.in_atlas ? &st : nullptr;
}

bool SpriteCache::made(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < sprites_.size() && sprites_[i].made;
}

void SpriteCache::opaque_parts(int32_t i, float w, float h, std::vector<SDL_FRect>& out) {
    if (i < 0 || static_cast<size_t>(i) >= defs_.size() || !(w > 0 && h > 0)) return;
    const SpriteDef& def = defs_[i];
    if (opaque_.size() != defs_.size()) opaque_.assign(defs_.size(), std::nullopt);
    const int dw = std::max(2, static_cast<int>(std::lround(def.size.x)));
    const int dh = std::max(2, static_cast<int>(std::lround(def.size.y)));
    if (!opaque_[i])
        opaque_[i] = def.kind == SpriteDef::Kind::Shape
                         ? opaque_inside(def.shape, dw, dh, effective_params(def))
                         : OpaqueInside{};
    const OpaqueInside& o = *opaque_[i];
    if (o.corner < 0) return;
    // Sliced, the corners keep their stage size unless the box is too small for them;
    // otherwise the picture stretches.
    float kx = float(w) / dw, ky = float(h) / dh;
    if (o.slice_x || o.slice_y) {
        kx = 1;
        if (o.slice_x) kx = std::min(kx, w / (2.f * o.slice_x));
        if (o.slice_y) kx = std::min(kx, h / (2.f * o.slice_y));
        ky = kx;
    }
    const auto part = [&](float mx, float my) {
        if (2 * mx < w && 2 * my < h) out.push_back({mx, my, w - 2 * mx, h - 2 * my});
    };
    part(o.corner * kx, o.edge * ky);
    part(o.edge * kx, o.corner * ky);
}

void SpriteCache::take_sprite(size_t i) {
    SpriteTex& st = sprites_[i];
    st.made = true;
    const SpriteDef& def = defs_[i];
    FrameLog::Timer timer(log_, FrameLog::Sprites);
    if (timer.on())
        timer.what(def.name +
                   (art_job_ && !emoji_of(def) && !art_job_->made(i) ? " (not painted yet)" : ""));
    if (auto emoji = emoji_of(def)) {
        take_atlas();
        // Its part of the atlas is still on its way: asked for again next frame.
        if (const SDL_Rect* r = atlas_.find(*emoji); r && !atlas_.arrived(*r)) {
            st.made = false;
            return;
        }
        emoji_sprite(st, *emoji, def.size);
        return;
    }
    if (!art_job_) return;
    art_job_->wait_for(i);
    PreparedArt& art = art_job_->art;
    if (!art.warnings[i].empty()) warn_("sprite " + def.name + ": " + art.warnings[i]);
    if (SDL_Surface* s = art.pngs[i]) {
        st.src = {0, 0, s->w, s->h};
        st.tex_w = s->w;
        st.tex_h = s->h;
        if (software_) {
            st.pixels = s;
            st.owns_pixels = true;
            art.pngs[i] = nullptr;
        } else {
            st.texture = SDL_CreateTextureFromSurface(renderer_, s);
            st.owned = st.texture != nullptr;
        }
    } else {
        Image& img = art.shapes[i];
        if (!software_ && !art.packed[i].empty()) {  // packed for software, drawn by a GPU now
            img.argb.resize(size_t(img.w) * img.h);
            if (!unpack_pixels(art.packed[i], img.argb.data(), img.argb.size())) img.argb.clear();
        }
        image_sprite(st, std::move(img));
        st.density = art.density[i];
        art.shapes[i] = Image{};
        if (software_) st.packed = std::move(art.packed[i]);
        art.packed[i] = {};
    }
    if (st.texture && st.owned) {
        SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(st.texture, SDL_ScaleModeLinear);
    }
}

void SpriteCache::unpack(SpriteTex& st) {
    st.backing.resize(size_t(st.tex_w) * st.tex_h);
    if (!unpack_pixels(st.packed, st.backing.data(), st.backing.size())) {
        std::vector<uint32_t>().swap(st.backing);
        return;
    }
    st.pixels = SDL_CreateRGBSurfaceWithFormatFrom(st.backing.data(), st.tex_w, st.tex_h, 32,
                                                   st.tex_w * 4, SDL_PIXELFORMAT_ARGB8888);
    st.owns_pixels = st.pixels != nullptr;
}

void SpriteCache::pack_idle(uint64_t frame) {
    frame_ = frame;
    // Ten seconds or so: a screen gone for good, or a shop of another run's money.
    constexpr uint64_t kIdle = 600;
    if (frame % 60 != 0) return;
    for (SpriteTex& st : sprites_) {
        if (st.packed.empty() || !st.pixels || !st.owns_pixels || frame - st.drawn_at <= kIdle)
            continue;
        SDL_FreeSurface(st.pixels);
        st.pixels = nullptr;
        st.owns_pixels = false;
        std::vector<uint32_t>().swap(st.backing);
    }
}

bool SpriteCache::take_atlas_parts() {
    if (!atlas_taken_ || !atlas_.waiting()) return false;
    std::string error;
    const bool came = atlas_.take_arrived(error);
    if (!error.empty()) warn_(error + "; the emoji it holds are drawn as circles");
    return came;
}

void SpriteCache::take_made() {
    if (!art_job_ && !atlas_job_) return;
    if (art_job_) art_job_->go();
    const auto started = std::chrono::steady_clock::now();
    const auto budget = std::chrono::microseconds(1500);
    if (atlas_job_ && atlas_job_->done()) take_atlas();
    if (!art_job_) return;
    // In the order the workers paint them, so a sprite painted late holds back no others.
    for (; next_to_take_ < order_.size(); ++next_to_take_) {
        if (std::chrono::steady_clock::now() - started > budget) return;
        const size_t i = order_[next_to_take_];
        if (sprites_[i].made) continue;
        if (!art_job_->made(i)) return;
        take_sprite(i);
    }
    if (!atlas_taken_) return;
    art_job_.reset();
    give_back_free_memory();
}

// In software the pixels are kept (not copied) and the texture is made only if a draw needs
// the original (radial fills): every other draw comes from the pre-scaled copies, and a
// frame's worth of sprites need not sit in memory twice.
void SpriteCache::image_sprite(SpriteTex& st, Image&& img) {
    if (!software_) {
        st.texture = texture_of(renderer_, img);
        st.owned = st.texture != nullptr;
    } else if (!img.argb.empty()) {
        // The surface points into this buffer without copying it, so `backing` must not be resized
        // or released while `pixels` is in use. Moving the vector keeps the buffer where it is.
        st.backing = std::move(img.argb);
        st.pixels = SDL_CreateRGBSurfaceWithFormatFrom(st.backing.data(), img.w, img.h, 32,
                                                       img.w * 4, SDL_PIXELFORMAT_ARGB8888);
        st.owns_pixels = st.pixels != nullptr;
    }
    st.src = {0, 0, img.w, img.h};
    st.tex_w = img.w;
    st.tex_h = img.h;
    std::copy(std::begin(img.slice), std::end(img.slice), st.slice);
}

// Without the atlas an emoji still shows as something: a circle whose colour comes from
// the glyph, so different items stay apart.
void SpriteCache::emoji_sprite(SpriteTex& st, const std::string& emoji, Vec2 size) {
    st.keep_aspect = true;
    if (const SDL_Rect* r = atlas_.find(emoji)) {
        st.in_atlas = true;
        // With a GPU the texture comes when the sprite is first drawn (ensure_texture); in
        // software the glyph's own pixels when first drawn (get).
        if (software_) {
            st.src = {0, 0, r->w, r->h};
            st.tex_w = r->w;
            st.tex_h = r->h;
        } else {
            st.src = *r;
            atlas_.image_size(st.tex_w, st.tex_h);
        }
        return;
    }
    unsigned h = 2166136261u;
    for (unsigned char c : emoji) h = (h ^ c) * 16777619u;
    const float hue = (h % 360) / 60.f;
    const float x = 1 - std::fabs(std::fmod(hue, 2.f) - 1);
    float rgb[3] = {0, 0, 0};
    const int sector = static_cast<int>(hue) % 6;
    const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
    rgb[order[sector][0]] = 1;
    rgb[order[sector][1]] = x;
    const nlohmann::json params{
        {"color", {0.35f + 0.6f * rgb[0], 0.35f + 0.6f * rgb[1], 0.35f + 0.6f * rgb[2]}}};
    const int side = std::max(16, static_cast<int>(std::min(size.x, size.y)));
    image_sprite(st, draw_shape("circle", side, side, params, nullptr));
}

bool SpriteCache::ensure_texture(SpriteTex& st) {
    if (st.texture) return true;
    if (st.in_atlas && !software_) return (st.texture = atlas_.texture()) != nullptr;
    if (!st.pixels) return false;
    st.texture = SDL_CreateTextureFromSurface(renderer_, st.pixels);
    st.owned = st.texture != nullptr;
    if (!st.texture) return false;
    SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(st.texture, SDL_ScaleModeLinear);
    return true;
}

}  // namespace tt::sdl
