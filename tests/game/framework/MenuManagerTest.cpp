/*
 * Pins down how MenuManager turns its navigation stack into visible screens, both when screens are
 * copied from templates (Prefabs) and when the scene's own objects are switched on and off
 * (Objects). MenuRig builds the scene, runs the first frame and empties the journal; a test then
 * pushes or pops, runs frames so that starts and removals take effect, and compares the stack, the
 * shown screens and the journal. Tests on Menus run once per mode, those on PrefabsMenus in one
 * mode, and the MenuManagerData tests load scenes of their own.
 */
#include <algorithm>
#include <functional>

#include "FrameworkRig.h"

namespace game::fwtest {
namespace {

using G = GameState;
// This order, not the stack's, is the order shown() reports in, so expected lists must follow it.
const char* kScreens[] = {"MainMenu", "Selection", "Popup", "Shop"};

// Joins the states bottom first with single spaces, so the last word is the top of the stack; an
// empty stack gives an empty string.
std::string names(const std::vector<GameState>& stack) {
    std::string out;
    for (GameState g : stack) out += (out.empty() ? "" : " ") + to_string(g);
    return out;
}

// The menu scene started and run for one frame, with the lookups the tests need.
struct MenuRig {
    Rig r;
    std::string mode;
    MenuManager* mm = nullptr;
    GameManager* gm = nullptr;
    Lines boot;  // what the screens did in the first frame

    // Returns the build error, or an empty string on success. On an error it returns early and mm
    // and gm stay null. The first frame's journal is moved to boot, so r.journal() afterwards
    // holds only what the test itself caused.
    std::string start(const std::string& m) {
        mode = m;
        std::string error = r.build(menu_scene(m));
        if (!error.empty()) return error;
        r.frames();
        mm = MenuManager::Instance();
        gm = GameManager::Instance();
        boot = r.journal();
        r.journal().clear();
        return "";
    }
    bool prefabs() const { return mode == "Prefabs"; }
    tt::Object* root() { return r.e.find_path("/Canvas"); }
    tt::Object* tpl(const std::string& name) { return r.e.find_path("/Menus/" + name); }
    // The object in front for a screen: its live copy (Prefabs) or the screen object (Objects).
    tt::Object* screen(const std::string& name) {
        // In Prefabs mode there is something to find only while a copy lives under the root, which
        // is why shown() checks for null first. ts() makes no such check, so it may be used only
        // for a screen that exists.
        return prefabs() ? root()->find(name + "(Clone)") : tpl(name);
    }
    TestScreen* ts(const std::string& name) { return screen(name)->get_component<TestScreen>(); }
    // Lists a screen only if its parents are active too, so switching off the root empties the
    // list in Prefabs mode even though the copies still exist.
    Lines shown() {
        Lines out;
        for (const char* n : kScreens)
            if (tt::Object* o = screen(n); o && o->active_in_hierarchy()) out.push_back(n);
        return out;
    }
    size_t copies() { return root()->child_count(); }
    std::string stack() const { return names(mm->navigationStack); }
    size_t starts(const std::string& label) {
        return std::count(r.journal().begin(), r.journal().end(), "start " + label);
    }
};

struct Menus : ::testing::TestWithParam<const char*>, MenuRig {
    void SetUp() override { ASSERT_EQ(start(GetParam()), ""); }
};

INSTANTIATE_TEST_SUITE_P(BothModes, Menus, ::testing::Values("Prefabs", "Objects"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(Menus, FirstStartPushesTheInitialStateAndShowsOnlyItsScreen) {
    EXPECT_EQ(stack(), "MainMenuScene");
    EXPECT_EQ(gm->Stack_Peek, G::MainMenuScene);
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));
    // The other three screens leave no line here, so they were not even switched on and off again
    // during startup.
    EXPECT_EQ(boot, (Lines{"enable Main", "start Main"}));
    EXPECT_EQ(r.e.log().lines().size(), 0u);
    if (!prefabs()) return;
    for (const char* n : kScreens)
        EXPECT_FALSE(tpl(n)->active_self()) << n << ": templates stay hidden";
    ASSERT_EQ(copies(), 1u);
    tt::Object* copy = screen("MainMenu");
    EXPECT_EQ(copy->parent(), root());
    // The copy hangs under a different parent than its template, so its scale has to come out at
    // exactly 1 while the world position may differ by rounding.
    const tt::Vec3 s = copy->local_scale(), w = copy->world_position(),
                   tw = tpl("MainMenu")->world_position();
    EXPECT_EQ((std::vector<float>{s.x, s.y, s.z}), (std::vector<float>{1, 1, 1}));
    EXPECT_NEAR(w.x, tw.x, 1e-4);
    EXPECT_NEAR(w.y, tw.y, 1e-4) << "the copy keeps the template's world placement";
}

TEST_P(Menus, BackKeyPopsOnlyAboveTheLastStateAndReachesTheScreensOwnHandler) {
    // With one state left the key is ignored without an error, whereas a direct PopMenu() there is
    // refused with one.
    r.back_key();
    EXPECT_EQ(stack(), "MainMenuScene");
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));
    EXPECT_TRUE(r.journal().empty());

    mm->PushMenu(G::SelectionScene);
    r.frames();
    r.back_key();
    EXPECT_EQ(stack(), "MainMenuScene");
    EXPECT_EQ(gm->Stack_Peek, G::MainMenuScene);
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));

    mm->PushMenu(G::BakeryScene);
    r.frames();
    r.journal().clear();
    r.back_key();
    EXPECT_EQ(r.journal(), (Lines{"back Shop"}));
    EXPECT_EQ(stack(), "MainMenuScene BakeryScene") << "the override replaces the pop";

    mm->PushMenu(G::SelectionScene);
    auto* gate = r.e.create_object("Gate")->add_component<TestGate>();
    // While the gate holds, the key does not pop the stack; once it is released, the same key pops
    // SelectionScene as usual.
    gate->holding = true;
    r.back_key();
    EXPECT_EQ(stack(), "MainMenuScene BakeryScene SelectionScene") << "an open gate keeps the key";
    gate->holding = false;
    r.back_key();
    EXPECT_EQ(stack(), "MainMenuScene BakeryScene");
    EXPECT_EQ(r.errors(), 0u);
}

TEST_P(Menus, APopupLeavesTheScreenBeneathShownAndPoppingItKeepsThatScreen) {
    // Marks the live screen: a rebuilt copy would have another id, work back at 0 and a start line
    // in the journal.
    ts("MainMenu")->work = 5;
    const uint64_t beneath = screen("MainMenu")->id();
    mm->PushMenu(G::BeverageScene);
    r.frames();
    EXPECT_EQ(shown(), (Lines{"MainMenu", "Popup"}));
    EXPECT_EQ(gm->Stack_Peek, G::BeverageScene);

    mm->PopMenu();
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene");
    EXPECT_EQ(gm->Stack_Peek, G::MainMenuScene);
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));
    EXPECT_EQ(screen("MainMenu")->id(), beneath);
    EXPECT_EQ(ts("MainMenu")->work, 5);
    EXPECT_EQ(starts("Main"), 0u) << "no second copy of the screen beneath";
    if (prefabs()) {
        EXPECT_EQ(copies(), 1u);
    }
}

TEST_P(Menus, AScreenPushedOverAPopupHidesOnlyThePopup) {
    mm->PushMenu(G::BeverageScene);
    // Only the popup, the entry directly below the new one, is hidden. The main menu was left
    // shown by the popup and stays so, which gives MainMenu and Selection; the pop then swaps
    // Selection for Popup.
    mm->PushMenu(G::SelectionScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene BeverageScene SelectionScene");
    EXPECT_EQ(shown(), (Lines{"MainMenu", "Selection"}));

    mm->PopMenu();
    r.frames();
    EXPECT_EQ(shown(), (Lines{"MainMenu", "Popup"}));
}

TEST_P(Menus, PopToStateStopsAtTheTopmostEntryAndShowsItAgain) {
    mm->PushMenu(G::SelectionScene);
    mm->PushMenu(G::MainMenuScene);
    mm->PushMenu(G::SelectionScene);
    r.frames();
    ASSERT_EQ(stack(), "MainMenuScene SelectionScene MainMenuScene SelectionScene");
    r.journal().clear();
    // MainMenuScene sits at positions 0 and 2. The topmost match counts, so the pop stops at 2 and
    // removes just one entry instead of three.
    mm->PopMenuToState(G::MainMenuScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene SelectionScene MainMenuScene");
    EXPECT_EQ(gm->Stack_Peek, G::MainMenuScene);
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));
    // The main menu was already hidden beneath the selection: hiding it again changes nothing.
    EXPECT_EQ(r.journal(), prefabs() ? (Lines{"disable Sel", "enable Main", "start Main"})
                                     : (Lines{"disable Sel", "enable Main"}));

    // With the state already on top, its screen is hidden and shown once more.
    const uint64_t before = screen("MainMenu")->id();
    r.journal().clear();
    mm->PopMenuToState(G::MainMenuScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene SelectionScene MainMenuScene");
    EXPECT_EQ(r.journal(), prefabs() ? (Lines{"disable Main", "enable Main", "start Main"})
                                     : (Lines{"disable Main", "enable Main"}));
    // True in Prefabs mode, where showing again makes a new copy, and false in Objects mode, where
    // the same object is switched back on; one comparison covers both.
    EXPECT_EQ(screen("MainMenu")->id() != before, prefabs());
}

TEST_P(Menus, PushingTheStateOnTopShowsItsScreenAgain) {
    ts("MainMenu")->work = 3;
    const uint64_t before = screen("MainMenu")->id();
    mm->PushMenu(G::MainMenuScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene MainMenuScene");
    EXPECT_EQ(shown(), (Lines{"MainMenu"}));
    EXPECT_EQ(r.journal(), prefabs() ? (Lines{"disable Main", "enable Main", "start Main"})
                                     : (Lines{"disable Main", "enable Main"}));
    if (prefabs()) {
        EXPECT_NE(screen("MainMenu")->id(), before) << "a fresh copy replaces the live one";
        EXPECT_EQ(ts("MainMenu")->work, 0);
        EXPECT_EQ(copies(), 1u);
    } else {
        EXPECT_EQ(screen("MainMenu")->id(), before);
        EXPECT_EQ(ts("MainMenu")->work, 3);
    }
}

TEST_P(Menus, APrefabsScreenStartsAfreshOnEveryVisitAnObjectsScreenOnlyOnce) {
    mm->PushMenu(G::SelectionScene);
    r.frames();
    // work and label are changed on the live screen during its first visit. Leaving by another
    // push and coming back shows whether they last: in Prefabs mode the next copy has 0 and Sel,
    // in Objects mode work is still 7.
    ts("Selection")->work = 7;
    ts("Selection")->label = "changed";
    mm->PushMenu(G::MainMenuScene);
    r.frames();
    mm->PushMenu(G::SelectionScene);
    r.frames();
    if (prefabs()) {
        EXPECT_EQ(starts("Sel"), 2u);
        EXPECT_EQ(ts("Selection")->work, 0) << "no working state of the last copy survives";
        EXPECT_EQ(ts("Selection")->label, "Sel")
            << "built from the template, not from the last copy";
        EXPECT_EQ(tpl("Selection")->get_component<TestScreen>()->label, "Sel");
    } else {
        EXPECT_EQ(starts("Sel"), 1u);
        EXPECT_EQ(ts("Selection")->work, 7);
    }
}

TEST_P(Menus, LeavingAndLoadingTheMainSceneAgainRestoresItsStackWithoutPushing) {
    r.e.build_list.push_back("other.json");
    r.files["other.json"] = R"({"name": "Other", "objects": [{"name": "Thing"}]})";
    mm->PushMenu(G::SelectionScene);
    mm->PushMenu(G::BeverageScene);
    r.frames();
    ASSERT_EQ(shown(), (Lines{"Selection", "Popup"}));
    tt::Ref<tt::Object> kept(&gm->object());

    r.e.load_scene(1);
    r.frames();
    ASSERT_EQ(r.e.scene_name(), "Other");
    ASSERT_TRUE(kept);
    // The stack outlives its scene because the GameManager does: once Main has been left, it is
    // found here under the scene's name. The reference stays valid over the next load, since gm is
    // the same object throughout.
    auto& saved = gm->navigationManager.navigationStacks;
    ASSERT_EQ(saved.count("Main"), 1u);
    EXPECT_EQ(names(saved["Main"]), "MainMenuScene SelectionScene BeverageScene");
    // A marker that no entry of the saved stack matches: a push during the reload would overwrite
    // it, so finding it intact shows the stack was put back directly.
    gm->Stack_Peek = G::FastFoodScene;

    r.journal().clear();
    r.e.load_scene(0);
    r.frames(2);
    mm = MenuManager::Instance();
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(stack(), "MainMenuScene SelectionScene BeverageScene");
    EXPECT_EQ(saved.count("Main"), 0u) << "taken back out";
    EXPECT_EQ(shown(), (Lines{"Popup"})) << "only the top is shown";
    EXPECT_EQ(r.journal(), (Lines{"enable Pop", "start Pop"}));
    EXPECT_EQ(gm->Stack_Peek, G::FastFoodScene) << "nothing was pushed";
    // The scene's own game manager gave way to the living one, which stays reachable.
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(r.e.count_active<GameManager>(), 1u);
    EXPECT_EQ(r.e.services().events.count("ads banner top-centre"), 1u);
    EXPECT_TRUE(r.e.log().lines().empty());

    mm->PopMenu();
    r.frames();
    EXPECT_EQ(shown(), (Lines{"Selection"}));
}

TEST_P(Menus, RefusedCallsWriteAnErrorAndLeaveTheStackAsItWas) {
    struct Case {
        const char* what;
        std::function<void(MenuRig&)> setup;
        std::function<void(MenuRig&)> call;
        const char* fragment;
        // Set for the refusals that come from a missing Root, which Objects mode does without.
        bool prefabs_only = false;
    };
    auto none = [](MenuRig&) {};
    auto purge = [](MenuRig& m) { m.mm->PurgeNavigationStack(); };
    auto push_sel = [](MenuRig& m) { m.mm->PushMenu(G::SelectionScene); };
    // Pushing first leaves two states, so a pop is refused for the missing root and not for
    // reaching the last screen. An inactive Root counts as no Root.
    auto lose_root = [](MenuRig& m) {
        m.mm->PushMenu(G::SelectionScene);
        m.root()->set_active(false);
    };
    const Case cases[] = {
        {"push of a state without a screen", push_sel,
         [](MenuRig& m) { m.mm->PushMenu(G::FastFoodScene); },
         "cannot push FastFoodScene, which has no screen"},
        {"pop of the last state", none, [](MenuRig& m) { m.mm->PopMenu(); },
         "cannot pop the last screen"},
        {"pop of an empty stack", purge, [](MenuRig& m) { m.mm->PopMenu(); },
         "cannot pop an empty stack"},
        {"back key on an empty stack", purge, [](MenuRig& m) { m.r.back_key(); },
         "cannot pop an empty stack"},
        {"pop to a state not on the stack", push_sel,
         [](MenuRig& m) { m.mm->PopMenuToState(G::BakeryScene); },
         "cannot pop to BakeryScene, which is not on the stack"},
        {"peek at an empty stack", purge,
         [](MenuRig& m) { EXPECT_EQ(m.mm->NavigationStackPeek(), G::MainMenuScene); },
         "navigation stack is empty"},
        {"push with no Root", lose_root, [](MenuRig& m) { m.mm->PushMenu(G::BeverageScene); },
         "\"Root\"", true},
        {"pop with no Root", lose_root, [](MenuRig& m) { m.mm->PopMenu(); }, "\"Root\"", true},
        {"pop to a state with no Root", lose_root,
         [](MenuRig& m) { m.mm->PopMenuToState(G::MainMenuScene); }, "\"Root\"", true},
    };
    for (const Case& c : cases) {
        if (c.prefabs_only && !prefabs()) continue;
        SCOPED_TRACE(c.what);
        // Each case gets its own rig, because the setup may purge the stack or switch off the
        // root. The state is recorded after the setup has settled, so only the refused call can
        // account for a difference.
        MenuRig m;
        ASSERT_EQ(m.start(GetParam()), "");
        c.setup(m);
        m.r.frames();
        const std::string stack = m.stack();
        const Lines shown = m.shown();
        const size_t copies = m.prefabs() ? m.copies() : 0;
        const G peek = m.gm->Stack_Peek;
        const size_t errors = m.r.errors();
        c.call(m);
        m.r.frames();
        EXPECT_EQ(m.stack(), stack);
        EXPECT_EQ(m.shown(), shown);
        if (m.prefabs()) {
            EXPECT_EQ(m.copies(), copies);
        }
        EXPECT_EQ(m.gm->Stack_Peek, peek);
        EXPECT_EQ(m.r.errors(), errors + 1);
        // Finding the prefix at position 0 means the message begins with the manager's name; the
        // fragment may stand anywhere in it.
        EXPECT_EQ(m.r.last_error().rfind("MenuManager: ", 0), 0u) << m.r.last_error();
        EXPECT_NE(m.r.last_error().find(c.fragment), std::string::npos) << m.r.last_error();
    }
}

TEST_P(Menus, PurgeEmptiesTheStackOnlyWhileNoStackIsSavedForTheScene) {
    mm->PushMenu(G::SelectionScene);
    // A saved stack under the current scene's name blocks the purge, so the first call leaves both
    // states and the second, after the map is cleared, removes them.
    gm->navigationManager.navigationStacks["Main"] = {G::BakeryScene};
    mm->PurgeNavigationStack();
    EXPECT_EQ(stack(), "MainMenuScene SelectionScene");
    gm->navigationManager.navigationStacks.clear();
    mm->PurgeNavigationStack();
    EXPECT_EQ(stack(), "");
    // Pushing on an empty stack is allowed. There is no top to hide, so Selection stays visible
    // although no state refers to it any more.
    mm->PushMenu(G::MainMenuScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene");
    EXPECT_EQ(shown(), (Lines{"MainMenu", "Selection"}))
        << "purging forgets states; it hides nothing";
}

struct PrefabsMenus : ::testing::Test, MenuRig {
    void SetUp() override { ASSERT_EQ(start("Prefabs"), ""); }
};

TEST_F(PrefabsMenus, HidingAStateWithoutALiveCopyDoesNothing) {
    mm->PushMenu(G::SelectionScene);
    mm->PushMenu(G::BakeryScene);
    r.frames();
    r.journal().clear();
    // The pop uncovers the selection and the main menu, whose copies are long gone.
    mm->PopMenuToState(G::MainMenuScene);
    r.frames();
    EXPECT_EQ(stack(), "MainMenuScene");
    // Two states are removed but only Shop had a live copy, so there is one disable line and none
    // for Sel.
    EXPECT_EQ(r.journal(), (Lines{"disable Shop", "enable Main", "start Main"}));
    EXPECT_EQ(copies(), 1u);
    for (const char* n : kScreens) {
        ASSERT_NE(tpl(n), nullptr) << n << ": a template is never destroyed";
        EXPECT_FALSE(tpl(n)->active_self());
    }
    EXPECT_EQ(r.errors(), 0u);
}

TEST_F(PrefabsMenus, OpenPrivacyAsksTheGateForTheAddressInTheSettings) {
    r.e.settings()["allowedHosts"] = {"tinytill.example"};
    r.e.settings()["privacyPolicyUrl"] = "https://tinytill.example/privacy";
    auto* gate = r.e.create_object("Gate")->add_component<TestGate>();
    mm->OpenPrivacy();
    // The gate records the address and gives no answer in this test, so the browser must still be
    // untouched.
    EXPECT_EQ(gate->asked, (Lines{"https://tinytill.example/privacy"}));
    auto& browser = static_cast<tt::RecordingBrowser&>(r.e.browser());
    EXPECT_TRUE(browser.opened.empty()) << "nothing opens before the gate is answered";
}

TEST(MenuManagerData, ScenesThatWouldBreakTheStackAreRefusedAtLoad) {
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Replaces the first match only. The searched text must be present, as replace throws
        // out_of_range when find returns npos.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string scene;
        const char* fragment;  // "" : the scene loads
    };
    // Only Prefabs mode needs a Root, so the same Untagged scene is refused in one mode and loads
    // in the other. The duplicate case also fixes the file position and the path the message must
    // give.
    const Case cases[] = {
        {"two screens under one state",
         replaced(menu_scene("Prefabs"), R"("state": "BeverageScene")",
                  R"("state": "SelectionScene")"),
         "main.json:4:22: /objects/1/components/0/fields/menus: expected one screen per state, "
         "found a second "
         "SelectionScene at entry 2"},
        {"Prefabs without a Root", menu_scene("Prefabs", "Untagged"),
         "/objects/1/components/0/fields/mode: expected an object tagged \"Root\""},
        {"Objects without a Root", menu_scene("Objects", "Untagged"), ""},
        {"the game manager below another object", R"({"name": "Main", "objects": [
            {"name": "Managers", "children": [{"name": "GameManager", "components": [{"type": "GameManager"}]}]}]})",
         "/objects/0/children/0/components/0/fields: expected the GameManager on a root object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        const std::string error = r.build(c.scene);
        if (!*c.fragment) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(r.e.live_object_count(), 0u) << "nothing half-loaded";
        EXPECT_TRUE(r.journal().empty());
    }
}

TEST(MenuManagerData, ManagersAndRootPlacedAfterTheMenuManagerAreStillTheOnesUsed) {
    Rig r;
    ASSERT_EQ(r.build(R"({"name": "Main", "objects": [
        {"name": "MenuManager", "components": [{"type": "MenuManager", "fields": {"mode": "Prefabs",
            "menus": ["/Menus/Selection"]}}]},
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {"initialState": "SelectionScene"}}]},
        {"name": "Menus", "children": [{"name": "Selection",
            "components": [{"type": "TestScreen", "fields": {"state": "SelectionScene", "label": "Sel"}}]}]},
        {"name": "Canvas", "tag": "Root"}]})"),
              "");
    r.frames();
    // MenuManager comes first in the scene, before all it depends on. SelectionScene can only come
    // from the placed GameManager's data, because one made by a lookup would begin at
    // MainMenuScene.
    EXPECT_EQ(names(MenuManager::Instance()->navigationStack), "SelectionScene");
    EXPECT_EQ(GameManager::Instance(), r.e.find_path("/GameManager")->get_component<GameManager>());
    EXPECT_EQ(r.e.count_active<GameManager>(), 1u) << "no stand-in game manager";
    EXPECT_EQ(r.journal(), (Lines{"enable Sel", "start Sel"}));
    EXPECT_TRUE(r.e.log().lines().empty());
}

}  // namespace
}  // namespace game::fwtest
