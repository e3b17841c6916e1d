#pragma once
// A grown-up who opens the parents' corner: answers the consent panel, presses the small button
// of the main menu, holds the gate's button, reads each question (numbers written in words) and
// keys its answer, then leaves the corner open. With `switches` it then flips the named
// settings one by one ("Money" and "Learning" open their pages, a path presses that button). For
// screenshots of the gate and the corner, and for the gate's tests.
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/bots/Finger.h"
#include "app/bots/View.h"

namespace app::bots {

// The product a gate question asks for ("What is seven times eight?" -> 56) in the language in
// use, or -1.
int gate_product(const std::string& question, const tt::Strings& words);

class ParentBot : public Bot {
  public:
    explicit ParentBot(std::vector<std::string> switches = {}) : switches_(std::move(switches)) {}
    void before_frame(tt::Engine& e) override;
    bool in_corner() const { return in_corner_; }

  private:
    void think(tt::Engine& e);
    View view_;
    Finger finger_;
    std::vector<std::string> switches_;
    int frame_ = 0;
    int rest_ = 0;
    size_t tab_ = 0, tabs_tried_ = 0;  // turning the corner's pages to find a switch
    bool in_corner_ = false;
};

}  // namespace app::bots
