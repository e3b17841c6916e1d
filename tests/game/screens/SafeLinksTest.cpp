/*
 * Tests that an outside address opens only when its host is on the settings' allow list and a
 * grown-up has got through the parental gate. An address goes to url_allowed for the bare verdict
 * and to open_page_safely for the whole path, and the outcome is read from the gate, the engine's
 * log and the browser's record of opened pages. The gate has a fixed order, first the hold and
 * then the questions, so the gate tests walk it step by step with touches, keys and one switch.
 * The settings test needs no screen: it writes a small data folder and loads it with its own
 * engine.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FrontFixture.h"
#include "engine/SceneLoader.h"
#include "game/framework/SafeLinks.h"
#include "game/presentation/FocusRing.h"
#include "game/screens/ParentalGate.h"

namespace game::test {
namespace {

class SafeLinks : public Front {
  protected:
    void SetUp() override { enter_main(); }
    // The result of find is used at once, so the scene must hold this object with its component.
    // An inactive gate is a case of its own, tested last.
    ParentalGate& gate() { return *find("/ParentalGate")->get_component<ParentalGate>(); }
    // Joins the two digit boxes: "" means both are empty, and a single character means one digit
    // has been typed.
    std::string entry_shown() {
        return find("/ParentalGate/Panel/Card/Entry/Digit1/Label")
                   ->get_component<tt::Text>()
                   ->text +
               find("/ParentalGate/Panel/Card/Entry/Digit2/Label")->get_component<tt::Text>()->text;
    }
    // Counts the error lines of the whole log since the engine started, so a test has to compare a
    // count from before a step with one from after it.
    size_t errors() {
        size_t n = 0;
        for (const auto& l : e().log().lines()) n += l.kind == tt::LogKind::Error;
        return n;
    }
};

TEST_F(SafeLinks, HostileAddressesAreRefusedWithAnErrorLineAndNothingOpens) {
    // The entries are std::string rather than plain pointers because one holds a zero byte, at
    // which a C string would end. Its length of 26 is the 25 characters up to the last slash plus
    // that byte.
    const std::string hostile[] = {
        "file:///etc/passwd",
        "intent://scan/#Intent;scheme=zxing;package=com.evil;end",
        "javascript:alert(document.cookie)",
        "-https://tinytill.example/privacy",
        "--incognito https://tinytill.example/privacy",
        "https://tinytill.example/privacy\r\nerror forged line",
        "https://tinytill.example/privacy\nx",
        "https://user@tinytill.example/privacy",
        "https://tinytill.example@evil.example/privacy",
        "https://tinytill.example\\@evil.example/",
        "https://evil.example/privacy",
        "https://tinytill.example.evil.example/",
        "https://evil.example/tinytill.example/privacy",
        "https://tinytill.example./privacy",
        "https://TINYTILL.example/privacy",
        "https://tinytill.example:8443/privacy",
        "http://tinytill.example/privacy",
        "HTTPS://tinytill.example/privacy",
        "https:tinytill.example/privacy",
        "https:///tinytill.example/privacy",
        "//tinytill.example/privacy",
        " https://tinytill.example/privacy",
        "https://tinytill.example/pri vacy",
        "https://tinytill.example/%zz",
        "https://tinytill.exampl\xc3\xa9/privacy",
        std::string("https://tinytill.example/\0x", 26),
        "market://details?id=com.evil",
        "data:text/html,<script>alert(1)</script>",
        "mailto:someone@tinytill.example",
        "tel:+15550100",
        "https://tinytill.example/\"onmouseover=\"x",
        "https://tinytill.example/" + std::string(2100, 'a'),
        "",
    };
    for (const std::string& url : hostile) {
        // The raw address may hold line breaks or a zero byte, so the trace shows the printable
        // form.
        SCOPED_TRACE(printable_address(url));
        std::string why;
        EXPECT_FALSE(url_allowed(e(), url, &why));
        EXPECT_FALSE(why.empty());
        // Taken after url_allowed, so the difference below counts only what open_page_safely logs:
        // one line for each refused address.
        const size_t before = errors();
        open_page_safely(e(), url);
        EXPECT_EQ(errors(), before + 1) << "an error line says so";
        // The last line is the one just added. The check matters most for the two addresses with
        // line breaks in them, which would split the entry if they were logged raw.
        const std::string& line = e().log().lines().back().text;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos)
            << "the address cannot forge log lines";
        EXPECT_FALSE(gate().is_open()) << "a refused address never reaches the gate";
    }
    // The record is not cleared inside the loop, so this one check covers the whole list.
    EXPECT_TRUE(browser().opened.empty());
}

// After the host may come a path, a query, a fragment or nothing at all. The second half changes
// the settings of the running engine and sees the verdict change at once, so url_allowed reads the
// list at each call.
TEST_F(SafeLinks, AddressesOnTheAllowListPassAndTheListComesFromTheSettings) {
    for (const char* url : {"https://tinytill.example/privacy", "https://tinytill.example",
                            "https://tinytill.example?a=1#top",
                            "https://play.google.com/store/apps/developer?id=Tiny+Till",
                            "https://tinytill.example/a%20b"}) {
        SCOPED_TRACE(url);
        std::string why;
        EXPECT_TRUE(url_allowed(e(), url, &why)) << why;
    }
    // Replaces the whole list, so the address that passed above must now fail. A host built into
    // the code would show up here.
    e().settings()["allowedHosts"] = nlohmann::json::array({"other.example"});
    EXPECT_FALSE(url_allowed(e(), "https://tinytill.example/privacy"));
    EXPECT_TRUE(url_allowed(e(), "https://other.example/"));
    e().settings().erase("allowedHosts");
    EXPECT_FALSE(url_allowed(e(), "https://other.example/")) << "no list, nothing opens";
}

// Browsers read "https:///evil.example/" as evil.example; an empty host on the list let it by.
TEST_F(SafeLinks, AnAddressWithoutAHostIsRefusedWhateverTheListHolds) {
    // Written straight into the settings because the loader refuses an empty entry, as the
    // settings test below shows. The check on the address has to hold without the loader's help.
    e().settings()["allowedHosts"] = nlohmann::json::array({"tinytill.example", ""});
    for (const char* url :
         {"https:///evil.example/", "https://", "https://?x", "https://#x", "https:///"}) {
        SCOPED_TRACE(url);
        std::string why;
        EXPECT_FALSE(url_allowed(e(), url, &why));
        // The exact reason matters: a host that is merely not on the list would be refused too,
        // but for another reason.
        EXPECT_EQ(why, "the address has no host");
    }
}

TEST(SafeLinkSettings, AnEmptyOrWrongAllowedHostIsRefusedWhenTheSettingsLoad) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tt-settings-" + std::to_string(::getpid()));
    // The smallest folder that loads whole: a scene and one real clip.
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "sounds");
    // Overwriting lets the test run again over a folder that a broken run left behind; without it
    // the copy would fail on the existing file.
    fs::copy_file(fs::path(TT_DATA_DIR) / "sounds/click.wav", dir / "sounds/click.wav",
                  fs::copy_options::overwrite_existing);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the loader reads them.
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/first.json"]})";
    std::ofstream(dir / "sounds.json") << R"({"clips": {"click": "sounds/click.wav"}})";
    std::ofstream(dir / "scenes/first.json") << R"({"name": "First", "objects": [{"name": "a"}]})";
    const struct {
        const char* hosts;
        const char* error;  // "" when the settings load
    } cases[] = {
        {R"(["tinytill.example"])", ""},
        {R"(["tinytill.example", ""])", "/allowedHosts/1: expected a host name, found"},
        {R"([7])", "/allowedHosts/0: expected a host name, found"},
        {R"("tinytill.example")", "/allowedHosts: expected an array of host names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosts);
        // Opening the file again empties it, so each case replaces the settings of the one before.
        std::ofstream(dir / "settings.json") << R"({"allowedHosts": )" << c.hosts << "}";
        tt::Engine engine;
        tt::SceneLoader loader(engine);
        std::string error;
        // The load must succeed exactly when the expected error is "". In that case the search
        // below finds the empty text at position 0 and passes as well.
        EXPECT_EQ(loader.load_data(dir.string(), error), *c.error == 0);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// Follows one link through three tries: a wrong second answer, a cancel, and at last a full pass.
// The browser's record is never cleared, so the final check also covers the tries that failed.
TEST_F(SafeLinks, OnlyAHoldAndTwoRightAnswersOpenThePage) {
    tt::Object* privacy = shown_child(GameState::MainMenuScene, "Privacy");
    tt::Object* hold_button = find("/ParentalGate/Panel/Card/Hold");
    ASSERT_NE(privacy, nullptr);
    seconds(1.2f);

    tap(privacy);
    ASSERT_TRUE(gate().is_open());
    // right_answer is 0 while no question is asked, so 0 serves as the sign for that.
    EXPECT_EQ(gate().right_answer(), 0) << "no question before the hold";
    EXPECT_EQ(tap(privacy), nullptr) << "the gate's backdrop takes every press beside its buttons";
    for (int i = 0; i < 40; ++i) tap(hold_button);
    // Stops 0.3 s short of the needed time. The taps come first so that press time carried over
    // from them would show as a hold that is done too early.
    hold(hold_button, gate().holdSeconds - 0.3f);
    EXPECT_FALSE(gate().holding_done()) << "taps and a short hold never add up";
    EXPECT_EQ(gate().right_answer(), 0);
    hold(hold_button, gate().holdSeconds + 0.1f);
    ASSERT_TRUE(gate().holding_done());
    EXPECT_FALSE(hold_button->active_self());

    // The first pass answers its question; the second only reads the next one, which is answered
    // wrongly further down.
    for (int q = 0; q < 2; ++q) {
        const std::string& question = gate().question->text;
        EXPECT_EQ(question.find_first_of("0123456789"), std::string::npos)
            << "the numbers are words: " << question;
        EXPECT_NE(question.find(" times "), std::string::npos);
        const std::string right = std::to_string(gate().right_answer());
        ASSERT_EQ(right.size(), 2u) << "every answer has two digits: " << question;
        if (q == 0) {
            // A slip of the finger is taken back by the erase key before the second digit.
            const char slip = right[0] == '9' ? '1' : '9';
            // The slip is 9, or 1 when the answer itself starts with 9, so it is never the right
            // first digit. For 56 the keys are 9, then the erase key "<", then 5 and 6.
            key_in(std::string(1, slip));
            EXPECT_EQ(entry_shown(), std::string(1, slip));
            key_in("<" + right);
        }
    }
    EXPECT_TRUE(gate().is_open()) << "one right answer is not enough";
    EXPECT_EQ(entry_shown(), "") << "the next question starts with empty boxes";
    EXPECT_TRUE(browser().opened.empty());
    // Typed in two halves to show that the answer is judged at the second digit and not before.
    const std::string wrong = wrong_answer();
    key_in(wrong.substr(0, 1));
    EXPECT_TRUE(gate().is_open()) << "one digit is no answer yet";
    key_in(wrong.substr(1));
    EXPECT_FALSE(gate().is_open()) << "a wrong second answer closes the gate";
    EXPECT_TRUE(browser().opened.empty());

    tap(privacy);
    EXPECT_FALSE(gate().holding_done()) << "a new try starts with the hold again";
    tap(find("/ParentalGate/Panel/Card/Cancel"));
    EXPECT_FALSE(gate().is_open());
    EXPECT_TRUE(browser().opened.empty()) << "a cancel opens nothing";

    tap(privacy);
    pass_gate();
    // Exactly one entry: the pass opened the page once and the two earlier tries added nothing.
    EXPECT_EQ(browser().opened, std::vector<std::string>{"https://tinytill.example/privacy"});
    EXPECT_NE(shown(GameState::MainMenuScene), nullptr) << "back on the same screen";
}

// A grown-up without a mouse: the arrow keys take the ring to the hold button and to each key,
// Enter is held for the hold and pressed for each digit. With one switch the ring walks on by
// itself and the switch (Enter here) presses where it stands.
TEST_F(SafeLinks, TheGateIsAnsweredByKeysAloneAndByOneSwitch) {
    seconds(1.2f);
    auto* ring = e().find_first<FocusRing>();
    ASSERT_NE(ring, nullptr);
    using Key = tt::KeyEvent::Key;
    // Brings the ring to a control and presses there for the given time. With keys it pushes Right
    // on every other frame; with one switch it only waits for the ring to walk. It gives up after
    // 40 * 60 = 2400 frames, and then the check on the focus fails.
    auto press_on = [&](const std::string& path, float held, bool one_switch) {
        tt::Object* want = find("/ParentalGate/Panel/Card/" + path);
        for (int step = 0; step < 40 * 60 && ring->focused() != want; ++step) {
            if (!one_switch && step % 2 == 0) e().input().push_key({Key::Right, true});
            frames(1);
        }
        ASSERT_EQ(ring->focused(), want) << path;
        e().input().push_key({Key::Press, true});
        seconds(held);
        e().input().push_key({Key::Press, false});
        seconds(0.6f);  // past the switch's cool-down
    };
    for (const bool one_switch : {false, true}) {
        SCOPED_TRACE(one_switch ? "one switch" : "keys");
        e().store().set("SwitchScan", one_switch ? 1 : 0);
        // Both rounds run on the same engine, so the page of the first would spoil the count of
        // the second.
        browser().opened.clear();
        open_page_safely(e(), "https://tinytill.example/privacy");
        frames(1);
        e().input().push_key({Key::Right, true});  // the first key only shows the ring
        frames(2);
        press_on("Hold", gate().holdSeconds + 0.2f, one_switch);
        ASSERT_TRUE(gate().holding_done());
        for (int q = 0; q < gate().questions; ++q) {
            const std::string right = std::to_string(gate().right_answer());
            // Digits 1 to 5 sit in the first row of the keypad, 6 to 9 and 0 in the second. An
            // answer of 40 presses Keypad/Row1/Key4 and then Keypad/Row2/Key0.
            for (char d : right)
                press_on(
                    std::string(d >= '1' && d <= '5' ? "Keypad/Row1/Key" : "Keypad/Row2/Key") + d,
                    0.1f, one_switch);
        }
        EXPECT_FALSE(gate().is_open());
        EXPECT_EQ(browser().opened, std::vector<std::string>{"https://tinytill.example/privacy"});
    }
    e().store().set("SwitchScan", 0);
}

// Two presses of the same key must do two different things: the first closes the gate, and only
// the second, with the gate gone, reaches the menu and brings up its exit dialog.
TEST_F(SafeLinks, TheBackKeyCancelsTheGateAndOnlyTheGate) {
    seconds(1.2f);
    tap(shown_child(GameState::MainMenuScene, "MoreGames"));
    ASSERT_TRUE(gate().is_open());
    back_key();
    EXPECT_FALSE(gate().is_open());
    EXPECT_FALSE(shown_child(GameState::MainMenuScene, "ExitDialog")->active_self())
        << "the key that closed the gate does not also open the exit dialog";
    EXPECT_TRUE(browser().opened.empty());
    back_key();
    EXPECT_TRUE(shown_child(GameState::MainMenuScene, "ExitDialog")->active_self());
}

TEST_F(SafeLinks, ASceneWithoutAGateOpensNothing) {
    // Switched off, the gate counts as missing. The address itself is on the allow list, so the
    // missing gate is the only reason left to refuse it.
    find("/ParentalGate")->set_active(false);
    open_page_safely(e(), "https://tinytill.example/privacy");
    EXPECT_TRUE(e().log().contains("no parental gate", tt::LogKind::Error));
    EXPECT_TRUE(browser().opened.empty());
}

}  // namespace
}  // namespace game::test
