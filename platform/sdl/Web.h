#pragma once
// The page's side of the platform, in the web build only. The page (web/index.html) mounts the
// browser's IndexedDB at /libsdl, where SDL's save folder lies, and loads it before main runs;
// these copy it back, and tell the page what the game does.
#include <functional>

namespace tt::sdl::web {

// Starts copying the save folder to IndexedDB; the copy completes on its own after return.
void sync_saves();
// `flush` runs when the page is hidden or left (visibilitychange, pagehide): a tab is closed
// without warning and the frame loop stops while hidden, so the progress is written there.
void on_page_hidden(std::function<void()> flush);
// Module.ttFirstFrame() and Module.ttFinished(status) of the page, when it has them.
void first_frame();
void finished(int status);

}  // namespace tt::sdl::web
