// Qt's pointer and key events turned into the kit's: mouse events in logical pixels, and
// keystrokes with the text they would type.
#include <QGuiApplication>
#include <cctype>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "input_state.h"

namespace kit {

namespace {

// Qt's Meta flag becomes the kit's platform modifier; each flag is tested on its own, so any mix
// held together carries over.
Modifiers to_modifiers(Qt::KeyboardModifiers m) {
    return {.control = m.testFlag(Qt::ControlModifier),
            .alt = m.testFlag(Qt::AltModifier),
            .shift = m.testFlag(Qt::ShiftModifier),
            .platform = m.testFlag(Qt::MetaModifier)};
}

// Only these five buttons have a kit counterpart; any other, including Qt::NoButton, gives none,
// and the press and release handlers then dispatch nothing.
std::optional<MouseButton> to_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return MouseButton::Left;
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        case Qt::BackButton: return MouseButton::Back;
        case Qt::ForwardButton: return MouseButton::Forward;
        default: return std::nullopt;
    }
}

// Reports one button even when several are held, the first in this order: Left and Right held
// together give Left. With none held, a plain move, it gives none.
std::optional<MouseButton> held_button(Qt::MouseButtons held) {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
        if (held.testFlag(b)) return to_button(b);
    return std::nullopt;
}

// Names are lower case whether or not Shift is held: Qt::Key_A gives "a", Qt::Key_7 gives "7", and
// Qt::Key_F5 gives "f" + (5 − 1 + 1) = "f5". Return and Enter share "enter", Tab and Backtab share
// "tab".
std::optional<std::string> key_name(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "f" + std::to_string(key - Qt::Key_F1 + 1);
    switch (key) {
        case Qt::Key_Backspace: return "backspace";
        case Qt::Key_Delete: return "delete";
        case Qt::Key_Insert: return "insert";
        case Qt::Key_Left: return "left";
        case Qt::Key_Right: return "right";
        case Qt::Key_Up: return "up";
        case Qt::Key_Down: return "down";
        case Qt::Key_Home: return "home";
        case Qt::Key_End: return "end";
        case Qt::Key_PageUp: return "pageup";
        case Qt::Key_PageDown: return "pagedown";
        case Qt::Key_Return:
        case Qt::Key_Enter: return "enter";
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return "tab";
        case Qt::Key_Space: return "space";
        case Qt::Key_Escape: return "escape";
        default: break;
    }
    // Other printable ASCII keys stand for themselves.
    if (key > 0x20 && key < 0x7f) return std::string(1, static_cast<char>(std::tolower(key)));
    // Anything else, such as a modifier pressed alone, F13 and above, or a non-ASCII key such as
    // é, has no name.
    return std::nullopt;
}

// The text a key types: printable characters only, and never with Control, Alt or Super held,
// which make shortcuts rather than text.
std::string typed_text(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    // Shift alone is allowed, so Shift with a still types "A".
    if (m.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    const QString text = e.text();
    if (text.isEmpty()) return {};
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    // Reached only when no character is below 0x20 or equal to 0x7f. One control character, such
    // as Backspace's 0x08 or Return's 0x0d, empties the whole text, so those keys act only by
    // their name.
    return text.toStdString();
}

void handle_key_press(Window& window, QKeyEvent& e) {
    Keystroke keystroke;
    keystroke.modifiers = to_modifiers(e.modifiers());
    // Qt reports Shift+Tab as Backtab, which shares the name "tab" with Tab, so Shift is forced
    // on: Backtab always reaches bindings as shift-tab, whatever flags came with it.
    if (e.key() == Qt::Key_Backtab) keystroke.modifiers.shift = true;
    const std::string text = typed_text(e);
    // A named key is dispatched even with empty text (arrows, Enter); a key with neither a name
    // nor text, such as a modifier alone, is dropped.
    if (std::optional<std::string> name = key_name(e.key())) {
        keystroke.key = std::move(*name);
        window.dispatch_keystroke(keystroke, text);
    } else if (!text.empty()) {
        // A key the notation has no name for (é, ß, …) meets no binding but can still type.
        window.dispatch_keystroke(keystroke, text);
    }
}

}  // namespace

// Returns whether the event was consumed; Leave is acted on yet returns false, as do all types not
// listed.
bool handle_platform_input(Window& window, InputState& input, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double click arrives as its own event type and is dispatched as a press with a click
        // count of 2.
        case QEvent::MouseButtonDblClick: {
            auto& e = static_cast<QMouseEvent&>(*event);
            if (auto b = to_button(e.button())) {
                // Qt gives the position as doubles in logical pixels; it is narrowed to float for
                // the kit's point.
                const QPointF p = e.position();
                window.dispatch_mouse_event(MouseDownEvent{*b, {float(p.x()), float(p.y())}, to_modifiers(e.modifiers()),
                                                           event->type() == QEvent::MouseButtonDblClick ? 2 : 1});
            }
            // Consumed even when the button has no kit counterpart and nothing was dispatched.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto& e = static_cast<QMouseEvent&>(*event);
            if (auto b = to_button(e.button())) {
                const QPointF p = e.position();
                window.dispatch_mouse_event(MouseUpEvent{*b, {float(p.x()), float(p.y())}, to_modifiers(e.modifiers())});
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto& e = static_cast<QMouseEvent&>(*event);
            const QPointF p = e.position();
            // A move carries the held button, so a drag can be told from hovering.
            window.dispatch_mouse_event(
                MouseMoveEvent{{float(p.x()), float(p.y())}, held_button(e.buttons()), to_modifiers(e.modifiers())});
            return true;
        }
        case QEvent::Leave:
            // The input state is updated for the pointer leaving, but the event stays unconsumed.
            pointer_left(window, input);
            return false;
        case QEvent::KeyPress:
            handle_key_press(window, static_cast<QKeyEvent&>(*event));
            return true;
        case QEvent::InputMethod:
            apply_input_method_event(window, input, static_cast<QInputMethodEvent&>(*event));
            return true;
        case QEvent::InputMethodQuery:
            answer_input_method_query(window, input, static_cast<QInputMethodQueryEvent&>(*event));
            return true;
        default: return false;
    }
}

}  // namespace kit
