// A drawn field under synthetic input: presses and drags placing the caret and selecting, the
// reveal toggle, the actions through the field's root, and typed and composed text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <algorithm>
#include <chrono>

#include "field/actions.h"
#include "view_fixture.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

class InteractionTest : public ViewTest {
protected:
    float x_of(const kit::Entity<Field>& f, std::size_t index) {
        return text_bounds(f).left() + line(f).x_for_index(index);
    }
    float middle(const kit::Entity<Field>& f) { return text_bounds(f).top() + 13; }
    const Field& get(const kit::Entity<Field>& f) { return f.read(app); }
    bool focused(const kit::Entity<Field>& f) { return get(f).focus_handle.is_focused(h.window()); }
};

TEST_F(InteractionTest, APressFocusesAndPlacesTheCaret) {
    set_text(username, "hello", {0, 0});
    frame();
    const kit::Bounds row = row_bounds(username), t = text_bounds(username);
    struct Case {
        const char* name;
        kit::Point at;
        std::size_t caret;
    } cases[] = {
        {"right of the text", {t.left() + line(username).width() + 30, middle(username)}, 5},
        {"in the padding left of it", {row.left() + 6, middle(username)}, 0},
        {"in the row below the line", {t.left() + 2, row.top() + 44}, 5},
        {"in the row above the line", {t.left() + 60, row.top() + 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.mouse_down(c.at);
        h.mouse_up(c.at);
        frame();
        EXPECT_TRUE(focused(username));
        EXPECT_EQ(get(username).selected_range, (ByteRange{c.caret, c.caret}));
        EXPECT_FALSE(get(username).is_selecting);
    }
}

TEST_F(InteractionTest, AShiftPressExtendsTheSelectionFromItsAnchor) {
    set_text(username, "abcdefgh", {2, 2});
    focus(username);
    frame();
    h.mouse_down({x_of(username, 7), middle(username)}, Qt::LeftButton, Qt::ShiftModifier);
    h.mouse_up({x_of(username, 7), middle(username)}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(get(username).selected_range, (ByteRange{2, 7}));
    EXPECT_EQ(get(username).caret_offset(), 7u);
    frame();
    h.mouse_down({x_of(username, 0), middle(username)}, Qt::LeftButton, Qt::ShiftModifier);
    h.mouse_up({x_of(username, 0), middle(username)}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(get(username).selected_range, (ByteRange{0, 2}));
    EXPECT_EQ(get(username).caret_offset(), 0u);
}

TEST_F(InteractionTest, ADragSelectsUntilTheButtonIsReleasedEvenOutside) {
    set_text(username, "abcdefgh", {0, 0});
    frame();
    h.mouse_down({x_of(username, 1), middle(username)});
    frame();
    h.mouse_move({x_of(username, 4), middle(username)}, Qt::LeftButton);
    EXPECT_EQ(get(username).selected_range, (ByteRange{1, 4}));
    h.mouse_move({x_of(username, 0) - 8, middle(username)}, Qt::LeftButton);
    EXPECT_EQ(get(username).selected_range, (ByteRange{0, 1}));
    EXPECT_TRUE(get(username).selection_reversed);
    frame();

    const kit::Point outside{30, 170};
    h.mouse_move(outside, Qt::LeftButton);
    EXPECT_EQ(get(username).selected_range, (ByteRange{0, 1}))
        << "only movement over the field counts";
    h.mouse_up(outside);
    EXPECT_FALSE(get(username).is_selecting);
    frame();
    h.mouse_move({x_of(username, 6), middle(username)});
    EXPECT_EQ(get(username).selected_range, (ByteRange{0, 1})) << "the drag is over";
}

TEST_F(InteractionTest, TheRevealTogglePressesThroughNothingAndFlipsTheMask) {
    set_text(password, "secret", {6, 6});
    frame(2ms);
    const kit::Bounds reveal = *h.bounds("reveal");
    EXPECT_EQ(reveal.size, (kit::Size{20, 20}));
    // The icon with the pointer elsewhere, at its resting opacity.
    const auto icon = [&] {
        h.mouse_move({5, 5});
        return frame().copy(int(reveal.left()), int(reveal.top()), 20, 20);
    };
    const QImage eye = icon();
    const auto brightest = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) best = std::max(best, qRed(image.pixel(x, y)));
        return best;
    };
    EXPECT_NEAR(brightest(eye), 0.6 * 255 + 0.4 * field_bg().r, 3);
    h.mouse_move(reveal.center());
    EXPECT_EQ(brightest(frame().copy(int(reveal.left()), int(reveal.top()), 20, 20)), 255)
        << "opaque under the pointer";

    h.mouse_down(reveal.center());
    EXPECT_FALSE(focused(password)) << "the press does not focus the field";
    EXPECT_FALSE(get(password).is_selecting);
    h.mouse_up(reveal.center());
    EXPECT_FALSE(get(password).masked);
    EXPECT_EQ(get(password).selected_range, (ByteRange{6, 6}));
    EXPECT_NE(icon(), eye) << "the other eye";
    EXPECT_EQ(line(password).len(), 6u);

    h.click(reveal.center());
    EXPECT_TRUE(get(password).masked);
    EXPECT_EQ(icon(), eye);
    EXPECT_FALSE(focused(password));
}

TEST_F(InteractionTest, ActionsReachOnlyTheFocusedField) {
    set_text(username, "ab", {2, 2});
    set_text(password, "cd", {2, 2});
    focus(username);
    frame();
    kit::Window& w = h.window();
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::SelectAll{})));
    EXPECT_EQ(get(username).selected_range, (ByteRange{0, 2}));
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::Copy{})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ab");
    QGuiApplication::clipboard()->setText("x\ny");
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::Paste{})));
    EXPECT_EQ(*get(username).content, "x y");
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::Backspace{})));
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::Home{})));
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::Delete{})));
    EXPECT_EQ(*get(username).content, " ");
    EXPECT_TRUE(w.dispatch_action(kit::AnyAction(field::ShowCharacterPalette{})));
    EXPECT_EQ(*get(password).content, "cd");

    w.blur();
    frame();
    EXPECT_FALSE(w.dispatch_action(kit::AnyAction(field::Backspace{}))) << "outside every field";
}

TEST_F(InteractionTest, TypedAndComposedTextReachesOnlyTheFocusedField) {
    focus(username);
    frame();
    h.type(QString::fromUtf8("h\xC3\xA9"));
    frame();
    EXPECT_EQ(*get(username).content, "h\xC3\xA9");
    ASSERT_NE(h.window().input_handler(), nullptr);
    EXPECT_FALSE(h.window().input_handler()->hidden_text());

    QInputMethodEvent preedit(QString::fromUtf8("\xC3\xA1"), {});
    h.send(preedit);
    EXPECT_EQ(*get(username).content, "h\xC3\xA9\xC3\xA1");
    EXPECT_EQ(get(username).marked_range, (ByteRange{3, 5}));
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xC3\xA0"));
    h.send(commit);
    EXPECT_EQ(*get(username).content, "h\xC3\xA9\xC3\xA0");
    EXPECT_EQ(get(username).marked_range, std::nullopt);

    focus(password);
    frame();
    ASSERT_NE(h.window().input_handler(), nullptr);
    EXPECT_TRUE(h.window().input_handler()->hidden_text())
        << "a masked field asks for hidden input";
    h.type("pw");
    EXPECT_EQ(*get(password).content, "pw");
    EXPECT_EQ(*get(username).content, "h\xC3\xA9\xC3\xA0");

    h.window().blur();
    frame();
    EXPECT_EQ(h.window().input_handler(), nullptr) << "an unfocused field registers nothing";
}

}  // namespace
}  // namespace vorn
