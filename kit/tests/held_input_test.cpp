// Text that comes right after a focus change, before a frame has shown whether the new focus
// takes text: it waits for that frame and reaches the new focus in order with the keys around it.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <array>
#include <string>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_input.h"

KIT_ACTIONS(form, Next, Submit);

namespace kit {
namespace {

using testing_input::Buffer;
using testing_input::InputArea;

// Three text inputs and a plain focusable box; Tab moves the focus along them, Enter submits
// and notes what the focused input held at that moment.
struct Form {
    App app;
    std::array<FocusHandle, 4> handles{FocusHandle::create(), FocusHandle::create(), FocusHandle::create(),
                                       FocusHandle::create()};
    std::array<std::shared_ptr<Buffer>, 3> buffers{std::make_shared<Buffer>(), std::make_shared<Buffer>(),
                                                   std::make_shared<Buffer>()};
    std::size_t at = 0;
    std::vector<std::string> submitted;
    Harness h{app,
              [this](Window&, App&) -> AnyElement {
                  Div root = div().key_context("Form").flex_col()
                      .on_action<form::Next>([this](const form::Next&, Window& w, App&) {
                          at = (at + 1) % handles.size();
                          w.focus(handles[at]);
                      })
                      .on_action<form::Submit>([this](const form::Submit&, Window&, App&) {
                          submitted.push_back(at < buffers.size() ? buffers[at]->utf8() : "");
                      });
                  for (std::size_t i = 0; i < buffers.size(); ++i)
                      root.child(div().key_context("Field").track_focus(handles[i])
                          .child(AnyElement(InputArea(handles[i], buffers[i]))));
                  // A focusable element that takes no text (a button).
                  return std::move(root).child(div().track_focus(handles[3]).size(px(20)));
              },
              {200, 200}};

    Form() {
        app.bind_keys({{"tab", form::Next{}, "Form"}, {"enter", form::Submit{}, "Form"}});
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
    std::string text(std::size_t i) const { return buffers[i]->utf8(); }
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

}  // namespace
}  // namespace kit
