// Text that comes right after a focus change, before a frame has shown whether the new focus
// takes text: it waits for that frame and reaches the new focus in order with the keys and
// clicks around it, and never any other element.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <array>
#include <functional>
#include <string>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_input.h"

KIT_ACTIONS(form, Next, Submit, Jump);

namespace kit {
namespace {

using testing_input::Buffer;
using testing_input::InputArea;

// Three text inputs and a plain focusable box, 30 px rows from the top; Tab moves the focus
// along them, Enter submits and notes what the focused input held at that moment, and J jumps
// to the third input and types there. A click focuses a row; one on the link below the rows
// moves the focus to the third input from its listener, as a change of form would.
struct Form {
    App app;
    std::array<FocusHandle, 4> handles{FocusHandle::create(), FocusHandle::create(), FocusHandle::create(),
                                       FocusHandle::create()};
    std::array<std::shared_ptr<Buffer>, 3> buffers{std::make_shared<Buffer>(), std::make_shared<Buffer>(),
                                                   std::make_shared<Buffer>()};
    std::size_t at = 0;
    std::vector<std::string> submitted;
    bool second_shown = true;
    Harness h{app,
              [this](Window&, App&) -> AnyElement {
                  Div root = div().key_context("Form").flex_col()
                      .on_action<form::Next>([this](const form::Next&, Window& w, App&) {
                          at = (at + 1) % handles.size();
                          w.focus(handles[at]);
                      })
                      .on_action<form::Submit>([this](const form::Submit&, Window&, App&) {
                          submitted.push_back(at < buffers.size() ? buffers[at]->utf8() : "");
                      })
                      .on_action<form::Jump>([this](const form::Jump&, Window& w, App& app) {
                          at = 2;
                          w.focus(handles[at]);
                          app.propagate();  // the key types in the input it jumped to
                      });
                  for (std::size_t i = 0; i < buffers.size(); ++i) {
                      // Gone from the form, it holds its place.
                      if (i == 1 && !second_shown) root.child(div().height(px(30)));
                      else root.child(div().key_context("Field").track_focus(handles[i])
                          .child(AnyElement(InputArea(handles[i], buffers[i]))));
                  }
                  // A focusable element that takes no text (a button), and the link.
                  return std::move(root)
                      .child(div().track_focus(handles[3]).width(px(100)).height(px(30)))
                      .child(div().id("link").width(px(100)).height(px(30))
                          .on_click([this](const ClickEvent&, Window& w, App&) {
                              at = 2;
                              w.focus(handles[at]);
                          }));
              },
              {200, 200}};

    Form() {
        app.bind_keys({{"tab", form::Next{}, "Form"},
                       {"enter", form::Submit{}, "Form"},
                       {"j", form::Jump{}, "Form"}});
        h.window().focus(handles[0]);
        h.render();
    }
    void tab() { h.key(Qt::Key_Tab); }
    void enter() { h.key(Qt::Key_Return, {}, "\r"); }
    void commit(const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        h.send(e);
    }
    void preedit(const QString& text) {
        QInputMethodEvent e(text, {});
        h.send(e);
    }
    // A click on row `i` (4: the link).
    void click_row(std::size_t i) { h.click({50, 30.f * float(i) + 15}); }
    std::string text(std::size_t i) const { return buffers[i]->utf8(); }
    std::array<std::string, 3> texts() const { return {text(0), text(1), text(2)}; }
};

TEST(HeldInput, TextAfterAFocusChangeReachesTheNewFocusInOrder) {
    Form f;
    f.h.type("user");
    // One burst, no frame in between: Tab, the password, Enter.
    f.tab();
    f.h.type("pass");
    f.commit("é");
    f.h.type("!");
    f.enter();
    EXPECT_EQ(f.text(1), "") << "nothing reaches a field before a frame has shown it focused";
    EXPECT_TRUE(f.submitted.empty()) << "Enter waits behind the text typed before it";

    f.h.render();
    EXPECT_EQ(f.text(0), "user");
    EXPECT_EQ(f.text(1), "passé!");
    EXPECT_EQ(f.submitted, std::vector<std::string>{"passé!"});

    // Once the frame has shown the focus, text goes straight in again.
    f.h.type("?");
    EXPECT_EQ(f.text(1), "passé!?");
}

TEST(HeldInput, EachFocusChangeInABurstWaitsForItsOwnFrame) {
    Form f;
    f.tab();
    f.h.type("ab");
    f.tab();
    f.preedit("c");  // a composition started in the third field
    f.commit("cd");
    f.enter();
    f.h.render();
    EXPECT_EQ(f.text(1), "ab");
    EXPECT_EQ(f.text(2), "") << "the third field's text waits for a frame that shows it focused";
    f.h.render();
    EXPECT_EQ(f.text(2), "cd");
    EXPECT_EQ(f.submitted, std::vector<std::string>{"cd"});
}

TEST(HeldInput, TextForAFocusThatTakesNoneIsDropped) {
    Form f;
    f.tab();
    f.tab();
    f.tab();  // the box
    f.h.type("xy");
    f.h.render();
    f.tab();  // back to the first field
    f.h.render();
    f.h.type("z");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.text(i), i == 0 ? "z" : "") << i;

    // Blurred: there is no focus to wait for, and the text goes nowhere.
    f.h.window().blur();
    f.h.type("w");
    f.h.render();
    EXPECT_EQ(f.text(0), "z");
}

// Whatever comes between keys held for a field and the frame that lets them go, each key reaches
// the field it was typed for or none: the password typed after Tab never lands in the field a
// click or the program focused since.
TEST(HeldInput, KeysReachTheElementTheyWereTypedForOrNone) {
    struct Case {
        const char* what;
        std::function<void(Form&)> between;  // after Tab and "pw" for the second input
        std::array<std::string, 3> texts;    // after "u" and the frames that let everything go
    };
    const Case cases[] = {
        {"a click on the first input", [](Form& f) { f.click_row(0); }, {"u", "pw", ""}},
        {"a Tab, text, a click", [](Form& f) {
             f.tab();
             f.h.type("x");
             f.click_row(0);
         }, {"u", "pw", "x"}},
        {"a focus change by the program", [](Form& f) { f.h.window().focus(f.handles[2]); },
         {"", "", "u"}},
        {"a click whose listener moves the focus", [](Form& f) { f.click_row(4); },
         {"", "pw", "u"}},
        // Keys typed once the program had moved the focus are not for the input clicked before.
        {"a click, then a focus change by the program", [](Form& f) {
             f.click_row(0);
             f.h.window().focus(f.handles[2]);
         }, {"", "", ""}},
        {"the window going inactive, then a click", [](Form& f) {
             f.h.window().set_active_for_testing(false);
             f.click_row(0);
             f.h.window().set_active_for_testing(true);
         }, {"u", "pw", ""}},
        {"the input gone, then a click", [](Form& f) {
             f.second_shown = false;
             f.click_row(0);
         }, {"u", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form f;
        f.tab();
        f.h.type("pw");
        c.between(f);
        f.h.type("u");
        for (int i = 0; i < 3; ++i) f.h.render();
        EXPECT_EQ(f.texts(), c.texts);
    }

    // Keys for an element that takes no text stay away from the input clicked next.
    Form f;
    f.tab();
    f.tab();
    f.tab();  // the box
    f.h.type("xy");
    f.click_row(0);
    f.h.type("u");
    for (int i = 0; i < 3; ++i) f.h.render();
    EXPECT_EQ(f.texts(), (std::array<std::string, 3>{"u", "", ""}));
}

// A held key whose binding moves the focus and lets the key type: its text waits for the frame
// that shows the new focus, ahead of the keys typed after it.
TEST(HeldInput, TextOfAKeyWhoseBindingMovedTheFocusComesBeforeLaterKeys) {
    Form f;
    f.tab();
    f.h.type("ab");
    f.h.type("jkl");
    f.h.render();
    EXPECT_EQ(f.text(1), "ab");
    f.h.render();
    EXPECT_EQ(f.texts(), (std::array<std::string, 3>{"", "ab", "jkl"}));
}

// Held input is kept within a budget of a mebibyte: an input-method commit that would go beyond
// it is dropped, and what comes after it still arrives.
TEST(HeldInput, WhatWouldGoBeyondTheBudgetIsDropped) {
    Form f;
    f.tab();
    const QString part(400 * 1024, u'x');
    for (int i = 0; i < 3; ++i) f.commit(part);
    f.h.type("y");
    f.h.render();
    const std::string text = f.text(1);
    EXPECT_EQ(text.size(), 2 * part.size() + 1) << "two commits and the key";
    EXPECT_TRUE(text.ends_with("xy"));
}

}  // namespace
}  // namespace kit
