// The field's text and the ranges in it, and every edit the field makes to them, in byte offsets
// into UTF-8 text that always lie on character boundaries. No window, platform or timer here:
// the field adds its redraws, error mark and caret blink around these, and a build without Qt
// (the fuzz build) takes this part alone.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "field/text_range.h"

namespace vorn {

// Immutable once built; every edit makes a new one, so readers may keep the old one.
using SharedString = std::shared_ptr<const std::string>;

// The most clipboard text a paste takes: a longer text is outside input that no username,
// password or recovery code needs, and its line is shaped again on every frame (in time that
// grows faster than its length: 4 KiB takes tens of milliseconds).
inline constexpr std::size_t kMaxPasteBytes = 1024;

struct TextModel {
    TextModel();

    SharedString content;
    // The input method's composition: never empty, and gone after any replacement or clear.
    std::optional<ByteRange> marked_range{};
    ByteRange selected_range{};
    // The caret is the start of selected_range rather than its end.
    bool selection_reversed = false;

    std::size_t caret_offset() const {
        return selection_reversed ? selected_range.start : selected_range.end;
    }

    std::size_t next_grapheme_boundary(std::size_t offset) const;
    std::size_t previous_grapheme_boundary(std::size_t offset) const;
    Utf16Range to_utf16_range(ByteRange range) const;
    ByteRange to_byte_range(Utf16Range range) const;

    // The caret at offset (at most the text's length), no selection.
    void place_caret(std::size_t offset);
    // Moves the caret end of the selection, keeping the anchor.
    void select_to(std::size_t offset);
    // Puts text in place of range, else the composition, else the selection; the caret ends up
    // after it and the composition is gone. Text that is not UTF-8 is mended first, each
    // ill-formed sequence becoming U+FFFD, so the content stays UTF-8 whatever comes in.
    void replace_text(std::optional<Utf16Range> range, std::string_view text);
    // The same, but the inserted text becomes the composition (none when empty) and the
    // selection lies within it at `selected`, counted in its code units; else the caret after it.
    void compose_text(std::optional<Utf16Range> range, std::string_view text,
                      std::optional<Utf16Range> selected);
    // The composition becomes ordinary text.
    void end_composition() { marked_range.reset(); }
    // Empty text, no composition, the caret at 0.
    void clear();

    // The keyboard's steps: clusters before and after the caret, the ends, the whole text.
    void backspace();
    void delete_next();
    void left();
    void right();
    void select_left();
    void select_right();
    void home();
    void end();
    void select_all();
    // Clipboard text in place of the composition, else the selection, line feeds become spaces
    // (the input holds one line); false, and nothing changed, when it is longer than
    // kMaxPasteBytes.
    bool paste(std::string text);
    std::string_view selected_text() const;

    // The platform's text input, in UTF-16 code units.
    kit::Utf16Selection selection_utf16() const;
    std::optional<Utf16Range> composition_utf16() const;
    // `adjusted` receives the range clamped to the content.
    std::string text_in_utf16_range(Utf16Range range, std::optional<Utf16Range>& adjusted) const;

private:
    // Puts text (mended) in place of the range chosen as replace_text does; returns where the
    // inserted text now lies.
    ByteRange splice(std::optional<Utf16Range> range, std::string_view text);
};

}  // namespace vorn
