#pragma once
// The page's side of the platform, in the web build only. The page (web/index.html) mounts the
// browser's IndexedDB at /libsdl, where SDL's save folder lies, and loads it before main runs;
// these copy it back, and tell the page what the game does.
#include <functional>

namespace tt::sdl::web {

// Starts copying the save folder to IndexedDB; the copy completes on its own after return.
// Only the tab that owns the saves copies; the others leave IndexedDB alone.
void sync_saves();
// Whether this tab owns the saves: the page holds the browser's lock on them (Web Locks), and
// what the tab before it saved has been read. True where the browser has no such lock.
bool owns_saves();
// `flush` runs when the page is hidden or left (visibilitychange, pagehide): a tab is closed
// without warning and the frame loop stops while hidden, so the progress is written there. It
// runs too when this tab comes to own the saves, so what it played is merged and saved at once.
void on_page_hidden(std::function<void()> flush);
// Module.ttFirstFrame() and Module.ttFinished(status) of the page, when it has them.
void first_frame();
void finished(int status);

}  // namespace tt::sdl::web
