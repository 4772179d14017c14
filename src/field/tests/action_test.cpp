// The thirteen keyboard actions on the field's state: stepping by grapheme, selection, deletion
// and the clipboard, with which of them redraw and restart the caret blink.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <functional>
#include <optional>
#include <string>

#include "field_fixture.h"

namespace vorn {
namespace {

// An action's operation, and whether it ends in a text replacement (which clears the error mark)
// when it does anything at all.
struct Action {
    std::function<void(Field&, kit::Context<Field>&)> op;
    bool replaces = false;
};

const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";  // U+1F1EB U+1F1F7, one cluster
const std::string e_acute = "e\xCC\x81";                      // e + U+0301, one cluster
const std::string smiley = "\xF0\x9F\x98\x80";                // U+1F600

struct Case {
    const char* name;
    Action action;
    std::string content;
    ByteRange selection;
    bool reversed = false;
    std::optional<ByteRange> marked{};
    // Expected afterwards.
    std::string content_after;
    ByteRange selection_after;
    bool reversed_after = false;
    std::optional<ByteRange> marked_after{};
    bool redraws = true;
    bool restarts_blink = true;
};

const Action backspace{[](Field& f, kit::Context<Field>& cx) { f.backspace(cx); }, true};
const Action delete_next{[](Field& f, kit::Context<Field>& cx) { f.delete_next(cx); }, true};
const Action left{[](Field& f, kit::Context<Field>& cx) { f.left(cx); }, false};
const Action right{[](Field& f, kit::Context<Field>& cx) { f.right(cx); }, false};
const Action select_left{[](Field& f, kit::Context<Field>& cx) { f.select_left(cx); }, false};
const Action select_right{[](Field& f, kit::Context<Field>& cx) { f.select_right(cx); }, false};
const Action home{[](Field& f, kit::Context<Field>& cx) { f.home(cx); }, false};
const Action end{[](Field& f, kit::Context<Field>& cx) { f.end(cx); }, false};
const Action select_all{[](Field& f, kit::Context<Field>& cx) { f.select_all(cx); }, false};

class ActionTest : public FieldTest {
protected:
    // Runs the case with a blink started while focused and the focus then lost unseen: a
    // restart drops the task and shows the caret, anything else leaves both alone.
    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        set_state(c.content, c.selection, c.reversed, c.marked);
        edit([&](Field& f, kit::Context<Field>& cx) {
            f.was_focused = true;
            f.restart_cursor_blink(cx);
            f.was_focused = false;
            f.cursor_visible = false;
            f.has_error = true;
        });
        notifications = 0;
        edit(c.action.op);
        const Field& f = get();
        EXPECT_EQ(*f.content, c.content_after);
        EXPECT_EQ(f.selected_range, c.selection_after);
        EXPECT_EQ(f.selection_reversed, c.reversed_after);
        EXPECT_EQ(f.marked_range, c.marked_after);
        EXPECT_EQ(notifications > 0, c.redraws);
        EXPECT_EQ(f.cursor_visible, c.restarts_blink);
        EXPECT_EQ(!f.blink_task, c.restarts_blink);
        EXPECT_EQ(f.has_error, !(c.action.replaces && c.redraws));
    }
};

TEST_F(ActionTest, EditingAndCaretActions) {
    const Case cases[] = {
        {"Backspace at 0 still replaces nothing",
         backspace,
         "abc",
         {0, 0},
         false,
         {},
         "abc",
         {0, 0}},
        {"Backspace deletes the selection", backspace, "abcd", {1, 3}, false, {}, "ad", {1, 1}},
        // Stepping back crosses the caret over its anchor: the caret is the start from then on.
        {"Backspace deletes a whole flag",
         backspace,
         "a" + flag,
         {9, 9},
         false,
         {},
         "a",
         {1, 1},
         true},
        {"Backspace during a composition deletes it",
         backspace,
         "abXY",
         {4, 4},
         false,
         ByteRange{2, 4},
         "ab",
         {2, 2},
         true},
        {"Delete at the end still replaces nothing",
         delete_next,
         "abc",
         {3, 3},
         false,
         {},
         "abc",
         {3, 3}},
        {"Delete takes the accent with its letter",
         delete_next,
         e_acute + "x",
         {0, 0},
         false,
         {},
         "x",
         {0, 0}},
        {"Delete during a composition deletes it",
         delete_next,
         "XYab",
         {0, 0},
         false,
         ByteRange{0, 2},
         "ab",
         {0, 0}},
        {"Left steps over a character above U+FFFF",
         left,
         "a" + smiley + "b",
         {5, 5},
         false,
         {},
         "a" + smiley + "b",
         {1, 1}},
        {"Left collapses a selection to its start",
         left,
         "abcdef",
         {2, 5},
         false,
         {},
         "abcdef",
         {2, 2}},
        {"Right collapses a selection to its end",
         right,
         "abcdef",
         {2, 5},
         true,
         {},
         "abcdef",
         {5, 5},
         true},
        {"Right steps over a flag", right, flag + "a", {0, 0}, false, {}, flag + "a", {8, 8}},
        {"Right at the end stays", right, "ab", {2, 2}, false, {}, "ab", {2, 2}},
        {"SelectLeft at 0 changes nothing but redraws",
         select_left,
         "abc",
         {0, 0},
         false,
         {},
         "abc",
         {0, 0},
         false,
         {},
         true,
         false},
        {"SelectLeft crosses the caret's anchor",
         select_left,
         "abc",
         {1, 1},
         false,
         {},
         "abc",
         {0, 1},
         true,
         {},
         true,
         false},
        {"SelectRight extends by a cluster",
         select_right,
         e_acute + "x",
         {0, 0},
         false,
         {},
         e_acute + "x",
         {0, 3},
         false,
         {},
         true,
         false},
        {"SelectRight from a reversed selection moves its start",
         select_right,
         "abcd",
         {1, 3},
         true,
         {},
         "abcd",
         {2, 3},
         true,
         {},
         true,
         false},
        {"Home", home, "abc", {1, 2}, false, {}, "abc", {0, 0}},
        {"End", end, "abc", {1, 1}, false, {}, "abc", {3, 3}},
        {"SelectAll on empty content", select_all, "", {0, 0}, false, {}, "", {0, 0}},
        {"SelectAll ends with the caret at the end",
         select_all,
         "hello",
         {1, 4},
         true,
         {},
         "hello",
         {0, 5}},
    };
    for (const Case& c : cases) run(c);
}

class ClipboardTest : public ActionTest {
protected:
    void SetUp() override { clipboard()->clear(); }
    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }
    static void put(const std::string& text) { clipboard()->setText(QString::fromStdString(text)); }
    static std::string held() { return clipboard()->text().toStdString(); }
};

const Action paste{[](Field& f, kit::Context<Field>& cx) { f.paste(cx); }, true};
const Action copy{[](Field& f, kit::Context<Field>& cx) { f.copy(cx); }, false};
const Action cut{[](Field& f, kit::Context<Field>& cx) { f.cut(cx); }, true};

TEST_F(ClipboardTest, PasteTurnsLineFeedsIntoSpacesAndKeepsCarriageReturns) {
    put("one\r\ntwo\n");
    run({"over the selection", paste, "abcd", {1, 3}, false, {}, "aone\r two d", {10, 10}});
    put("X");
    run({"in place of a composition",
         paste,
         "abYZ",
         {0, 1},
         false,
         ByteRange{2, 4},
         "abX",
         {3, 3}});
    put("");
    run({"empty text deletes the selection", paste, "abcd", {1, 3}, false, {}, "ad", {1, 1}});
}

TEST_F(ClipboardTest, PasteWithoutTextOrWithTooMuchDoesNothing) {
    auto* image_only = new QMimeData;
    image_only->setData("image/png", QByteArray("\x89PNG", 4));
    clipboard()->setMimeData(image_only);
    run({"no text", paste, "abcd", {1, 3}, false, {}, "abcd", {1, 3}, false, {}, false, false});
    put(std::string(kMaxPasteBytes + 1, 'x'));
    run({"more than a field takes",
         paste,
         "abcd",
         {1, 3},
         false,
         {},
         "abcd",
         {1, 3},
         false,
         {},
         false,
         false});
    put(std::string(kMaxPasteBytes, 'x'));
    run({"just what a field takes",
         paste,
         "",
         {0, 0},
         false,
         {},
         std::string(kMaxPasteBytes, 'x'),
         {kMaxPasteBytes, kMaxPasteBytes}});
}

TEST_F(ClipboardTest, CopyAndCutLeaveAMaskedTextOffTheClipboard) {
    const std::string text = "p" + e_acute + "ss";
    for (const bool masked : {true, false}) {
        SCOPED_TRACE(masked ? "masked" : "revealed");
        field = make_field("Password", true);
        edit([&](Field& f, kit::Context<Field>& cx) {
            if (!masked) f.toggle_reveal(cx);
        });
        counting = app.observe_entity(field.id(), [this](kit::App&) {
            ++notifications;
            return true;
        });
        put("before");
        run({"copy", copy, text, {1, 4}, false, {}, text, {1, 4}, false, {}, false, false});
        EXPECT_EQ(held(), masked ? "before" : e_acute);
        put("before");
        if (masked)
            run({"cut", cut, text, {1, 4}, false, {}, text, {1, 4}, false, {}, false, false});
        else
            run({"cut", cut, text, {1, 4}, false, {}, "pss", {1, 1}});
        EXPECT_EQ(held(), masked ? "before" : e_acute);
    }
}

TEST_F(ClipboardTest, CopyAndCutOfNothingDoNothing) {
    put("before");
    run({"copy", copy, "abc", {1, 1}, false, {}, "abc", {1, 1}, false, {}, false, false});
    run({"cut keeps even the error mark",
         cut,
         "abc",
         {1, 1},
         false,
         {},
         "abc",
         {1, 1},
         false,
         {},
         false,
         false});
    EXPECT_EQ(held(), "before");
}

}  // namespace
}  // namespace vorn
