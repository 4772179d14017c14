// The bridge between Qt's input-method protocol and the focused element's input handler.
// Qt keeps the text being composed out of the surrounding text and counts positions from the
// caret; the handler keeps the composition in its text as a marked range. Both count UTF-16.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QRectF>
#include <QWindow>
#include <algorithm>

#include "input_state.h"

namespace kit {

namespace {

constexpr std::size_t kWholeText = std::size_t{1} << 30;

std::size_t caret_of(const Utf16Selection& s) { return s.reversed ? s.range.start : s.range.end; }

// What Qt sees of the handler's text: everything but the composition.
struct Surrounding {
    QString text;
    std::optional<Utf16Range> marked;

    std::size_t to_qt(std::size_t p) const {
        if (!marked || p <= marked->start) return p;
        const std::size_t len = marked->end - marked->start;
        return p >= marked->end ? p - len : marked->start;
    }
};

Surrounding surrounding(InputHandler& h, Window& w, App& app) {
    Surrounding s;
    std::optional<Utf16Range> adjusted;
    const QString all = QString::fromStdString(h.text_for_range({0, kWholeText}, adjusted, w, app).value_or(""));
    s.marked = h.marked_text_range(w, app);
    if (s.marked) {
        const auto start = static_cast<qsizetype>(std::min<std::size_t>(s.marked->start, all.size()));
        const auto end = static_cast<qsizetype>(std::min<std::size_t>(s.marked->end, all.size()));
        s.text = all.left(start) + all.mid(end);
    } else {
        s.text = all;
    }
    return s;
}

}  // namespace

void apply_input_method_event(Window& window, InputState& input, const QInputMethodEvent& e) {
    CompositionEdit edit{e.commitString().toStdString(), static_cast<int>(e.replacementStart()), e.replacementLength(),
                         e.preeditString().toStdString(), std::nullopt};
    for (const QInputMethodEvent::Attribute& a : e.attributes())
        if (a.type == QInputMethodEvent::Cursor) edit.preedit_caret = a.start;
    if (input.holds_input()) {
        input.hold(std::move(edit));
        return;
    }
    apply_composition_edit(window, edit);
}

void apply_composition_edit(Window& window, const CompositionEdit& e) {
    InputHandler* h = window.input_handler();
    if (!h) return;
    App& app = window.app();
    app.begin_update();
    const std::optional<Utf16Range> marked = h->marked_text_range(window, app);
    const bool replaces = e.replacement_length > 0 || e.replacement_start != 0;
    if (!e.commit.empty() || replaces) {
        std::optional<Utf16Range> range;
        if (!marked && replaces) {
            // Relative to the caret, which Qt sees outside any composition.
            const std::size_t caret = caret_of(h->selected_text_range(window, app).value_or(Utf16Selection{}));
            const auto start = static_cast<std::size_t>(std::max<qsizetype>(0, qsizetype(caret) + e.replacement_start));
            range = Utf16Range{start, start + static_cast<std::size_t>(std::max(0, e.replacement_length))};
        }
        h->replace_text_in_range(range, e.commit, window, app);
    }
    if (!e.preedit.empty()) {
        std::optional<Utf16Range> selected;
        if (e.preedit_caret) {
            const auto at = static_cast<std::size_t>(std::max(0, *e.preedit_caret));
            selected = Utf16Range{at, at};
        }
        h->replace_and_mark_text_in_range(std::nullopt, e.preedit, selected, window, app);
    } else if (e.commit.empty() && marked) {
        // An empty pre-edit cancels the composition.
        h->replace_and_mark_text_in_range(std::nullopt, "", std::nullopt, window, app);
    }
    app.end_update();
}

void answer_input_method_query(Window& window, InputState&, QInputMethodQueryEvent& q) {
    InputHandler* h = window.input_handler();
    App& app = window.app();
    const Qt::InputMethodQueries queries = q.queries();
    if (queries.testFlag(Qt::ImEnabled)) q.setValue(Qt::ImEnabled, h != nullptr);
    if (!h) return;
    if (queries.testFlag(Qt::ImHints)) {
        const Qt::InputMethodHints hidden =
            Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        q.setValue(Qt::ImHints, static_cast<int>(h->hidden_text() ? hidden : Qt::ImhNone));
    }
    const Utf16Selection selection = h->selected_text_range(window, app).value_or(Utf16Selection{});
    const std::size_t caret = caret_of(selection);
    const std::size_t anchor = selection.reversed ? selection.range.end : selection.range.start;
    if (queries.testFlag(Qt::ImCursorRectangle)) {
        if (std::optional<Bounds> b = h->bounds_for_range({caret, caret}, window, app))
            q.setValue(Qt::ImCursorRectangle, QRectF(b->origin.x, b->origin.y, b->size.width, b->size.height));
    }
    const Qt::InputMethodQueries text_queries = Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition |
                                                Qt::ImAbsolutePosition | Qt::ImCurrentSelection |
                                                Qt::ImTextBeforeCursor | Qt::ImTextAfterCursor;
    if (!(queries & text_queries)) return;
    const Surrounding s = surrounding(*h, window, app);
    const auto qt_caret = static_cast<qsizetype>(std::min<std::size_t>(s.to_qt(caret), s.text.size()));
    const auto qt_anchor = static_cast<qsizetype>(std::min<std::size_t>(s.to_qt(anchor), s.text.size()));
    if (queries.testFlag(Qt::ImSurroundingText)) q.setValue(Qt::ImSurroundingText, s.text);
    if (queries.testFlag(Qt::ImCursorPosition)) q.setValue(Qt::ImCursorPosition, int(qt_caret));
    if (queries.testFlag(Qt::ImAbsolutePosition)) q.setValue(Qt::ImAbsolutePosition, int(qt_caret));
    if (queries.testFlag(Qt::ImAnchorPosition)) q.setValue(Qt::ImAnchorPosition, int(qt_anchor));
    if (queries.testFlag(Qt::ImCurrentSelection)) {
        const qsizetype from = std::min(qt_caret, qt_anchor), to = std::max(qt_caret, qt_anchor);
        q.setValue(Qt::ImCurrentSelection, s.text.mid(from, to - from));
    }
    if (queries.testFlag(Qt::ImTextBeforeCursor)) q.setValue(Qt::ImTextBeforeCursor, s.text.left(qt_caret));
    if (queries.testFlag(Qt::ImTextAfterCursor)) q.setValue(Qt::ImTextAfterCursor, s.text.mid(qt_caret));
}

void update_input_method(Window& window, InputState& input) {
    InputHandler* h = window.input_handler();
    const bool enabled = h != nullptr;
    const bool hidden = h && h->hidden_text();
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im || QGuiApplication::focusWindow() != window.native_window()) {
        input.input_method_enabled = enabled;
        input.input_method_hidden = hidden;
        return;
    }
    if (enabled != input.input_method_enabled || hidden != input.input_method_hidden) {
        // A new target: the input method drops what it was composing for the old one.
        im->reset();
        input.input_method_enabled = enabled;
        input.input_method_hidden = hidden;
        im->update(Qt::ImQueryAll);
    } else {
        im->update(Qt::ImQueryInput | Qt::ImCursorRectangle);
    }
}

}  // namespace kit
