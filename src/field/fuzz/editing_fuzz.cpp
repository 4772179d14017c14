// Fuzzes the field's editing of outside text: a sequence of the edits that the keyboard, the
// clipboard, the input method and the mouse make, with any bytes as their text (ill-formed UTF-8,
// surrogates, NUL, long combining runs, right-to-left marks) and any ranges (reversed, past the
// end, inside a character). After every step the content is UTF-8, the selection and the
// composition lie inside it on character boundaries, the UTF-16 positions and the masked line
// map back to the same offsets, and every edit is undone exactly by the reverse replacement.
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "field/grapheme.h"
#include "field/mask.h"
#include "field/text_model.h"
#include "field/utf16.h"
#include "field/utf8.h"

namespace {

using namespace vorn;

// Longer contents only repeat what shorter ones show, at a cost that grows with the length.
constexpr std::size_t max_content = 8 * 1024;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "the field broke a rule: %s\n", what);
    std::abort();
}

void require(bool holds, const char* what) {
    if (!holds) broken(what);
}

// Whether ICU reads the bytes as UTF-8 throughout.
bool is_utf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_ZERO_ERROR || status == U_BUFFER_OVERFLOW_ERROR ||
           status == U_STRING_NOT_TERMINATED_WARNING;
}

// The text with each ill-formed sequence replaced by U+FFFD, as ICU's converter mends it.
std::string mended(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    const auto length = static_cast<int32_t>(text.size());
    u_strFromUTF8WithSub(nullptr, 0, &units, text.data(), length, 0xFFFD, nullptr, &status);
    std::u16string wide(static_cast<std::size_t>(units), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), units, &units, text.data(), length, 0xFFFD, nullptr,
                         &status);
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, wide.data(), units, &status);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), bytes, &bytes, wide.data(), units, &status);
    return out;
}

bool on_boundary(std::string_view text, std::size_t offset) {
    return offset <= text.size() &&
           (offset == text.size() || !U8_IS_TRAIL(static_cast<std::uint8_t>(text[offset])));
}

std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += !U8_IS_TRAIL(static_cast<std::uint8_t>(byte));
    return count;
}

// The fuzzer's bytes, read as the steps' choices and texts.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // A number from 0 to bound, small ones as likely as the rest.
    std::size_t number(std::size_t bound) {
        const std::size_t raw = byte() | std::size_t{byte()} << 8;
        return raw % (bound + 1);
    }
    std::string_view text() {
        const std::size_t length = std::min<std::size_t>(byte(), size_ - std::min(at_, size_));
        const std::string_view taken(reinterpret_cast<const char*>(data_) + at_, length);
        at_ += length;
        return taken;
    }
    // A range of UTF-16 code units around a content of `units`: beyond its end or reversed too.
    Utf16Range range(std::size_t units) { return {number(units + 3), number(units + 3)}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::size_t units_of(const TextModel& model) {
    return utf16_offset(*model.content, model.content->size());
}

void check_state(const TextModel& model, bool masked) {
    const std::string_view text = *model.content;
    require(is_utf8(text), "the content is UTF-8");
    const ByteRange selection = model.selected_range;
    require(selection.start <= selection.end, "the selection's ends are in order");
    require(on_boundary(text, selection.start) && on_boundary(text, selection.end),
            "the selection lies on character boundaries inside the content");
    if (model.marked_range) {
        const ByteRange marked = *model.marked_range;
        require(marked.start < marked.end, "a composition is never empty");
        require(on_boundary(text, marked.start) && on_boundary(text, marked.end),
                "the composition lies on character boundaries inside the content");
        require(model.to_byte_range(*model.composition_utf16()) == marked,
                "the composition maps to UTF-16 and back");
    }
    const kit::Utf16Selection selection_utf16 = model.selection_utf16();
    require(model.to_byte_range(selection_utf16.range) == selection,
            "the selection maps to UTF-16 and back");
    require(selection_utf16.reversed == model.selection_reversed, "the selection keeps its side");

    // The masked line: a bullet a character, each offset mapping there and back.
    require(bullets_for(text).size() == kBullet.size() * characters(text),
            "a masked line has one bullet per character");
    const std::size_t caret = model.caret_offset();
    const std::size_t shown = display_offset(text, caret, masked);
    require(content_offset(text, shown, masked) == caret, "the caret maps to the line and back");
    require(!masked || shown == kBullet.size() * characters(text.substr(0, caret)),
            "a masked caret stands after one bullet per character before it");
    require(is_utf8(model.selected_text()), "the selected text is UTF-8");
}

// Every cluster boundary found going forwards is found going backwards.
void check_clusters(const TextModel& model) {
    const std::string_view text = *model.content;
    std::vector<std::size_t> forwards, backwards;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = model.next_grapheme_boundary(at);
        require(next > at && on_boundary(text, next), "a step forwards moves to a boundary");
        forwards.push_back(at = next);
    }
    for (std::size_t at = text.size(); at > 0;) {
        const std::size_t previous = model.previous_grapheme_boundary(at);
        require(previous < at && on_boundary(text, previous),
                "a step backwards moves to a boundary");
        backwards.push_back(at);
        at = previous;
    }
    std::reverse(backwards.begin(), backwards.end());
    require(forwards == backwards, "clusters are the same both ways");
}

// The edit from before to after, undone by replacing the part that changed (between the common
// beginning and end, on character boundaries) with what stood there, through the UTF-16 range the
// platform would name: the earlier content comes back exactly.
void check_undo(const SharedString& before, const TextModel& after) {
    const std::string_view old_text = *before, new_text = *after.content;
    std::size_t head = 0;
    while (head < old_text.size() && head < new_text.size() && old_text[head] == new_text[head])
        ++head;
    head = character_start(new_text, head);
    std::size_t tail = 0;
    while (tail < old_text.size() - head && tail < new_text.size() - head &&
           old_text[old_text.size() - 1 - tail] == new_text[new_text.size() - 1 - tail])
        ++tail;
    while (tail > 0 && U8_IS_TRAIL(static_cast<std::uint8_t>(new_text[new_text.size() - tail])))
        --tail;

    TextModel undo = after;
    undo.replace_text(undo.to_utf16_range({head, new_text.size() - tail}),
                      old_text.substr(head, old_text.size() - tail - head));
    require(*undo.content == old_text, "undoing an edit restores the earlier content exactly");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    TextModel model;
    bool masked = false;
    while (!input.done()) {
        const SharedString before = model.content;
        const std::uint8_t step = input.byte();
        switch (step % 20) {
            case 0: {  // typing, or the input method's commit
                const std::string_view text = input.text();
                const bool ranged = input.byte() & 1;
                const Utf16Range range = input.range(units_of(model));
                model.replace_text(ranged ? std::optional(range) : std::nullopt, text);
                const std::string inserted = mended(text);
                const std::size_t caret = model.caret_offset();
                require(model.selected_range.empty() && caret >= inserted.size() &&
                            model.content->compare(caret - inserted.size(), inserted.size(),
                                                   inserted) == 0,
                        "the caret stands right after the text inserted, mended to UTF-8");
                require(!model.marked_range, "a replacement ends the composition");
                break;
            }
            case 1: {  // the input method's composition
                const std::string_view text = input.text();
                const std::uint8_t choice = input.byte();
                const Utf16Range range = input.range(units_of(model));
                const Utf16Range selected = input.range(8);
                model.compose_text(choice & 1 ? std::optional(range) : std::nullopt, text,
                                   choice & 2 ? std::optional(selected) : std::nullopt);
                const std::string inserted = mended(text);
                if (inserted.empty()) {
                    require(!model.marked_range, "an empty composition ends it");
                } else {
                    require(model.marked_range &&
                                model.content->compare(model.marked_range->start,
                                                       model.marked_range->end -
                                                           model.marked_range->start,
                                                       inserted) == 0,
                            "the composition is exactly the text inserted, mended to UTF-8");
                }
                break;
            }
            case 2:
                model.end_composition();
                break;
            case 3: {  // a run of one piece of text, thousands long
                const std::string_view unit = input.text().substr(0, 8);
                const std::size_t count = input.number(4096);
                if (unit.empty() || model.content->size() + unit.size() * count > max_content)
                    break;
                std::string run;
                for (std::size_t i = 0; i < count; ++i) run.append(unit);
                model.replace_text(std::nullopt, run);
                break;
            }
            case 4: {
                const std::string_view text = input.text();
                const bool taken = model.paste(std::string(text));
                require(taken == (text.size() <= kMaxPasteBytes),
                        "a paste takes exactly the texts within its limit");
                break;
            }
            case 5:
                model.backspace();
                break;
            case 6:
                model.delete_next();
                break;
            case 7:
                model.left();
                break;
            case 8:
                model.right();
                break;
            case 9:
                model.select_left();
                break;
            case 10:
                model.select_right();
                break;
            case 11:
                model.home();
                break;
            case 12:
                model.end();
                break;
            case 13:
                model.select_all();
                break;
            case 14:
            case 15: {  // a press on the drawn line, or a drag: its index mapped to the content
                const std::string_view text = *model.content;
                const std::size_t line = masked ? bullets_for(text).size() : text.size();
                const std::size_t index = input.number(line + 2);
                const std::size_t offset =
                    character_start(text, std::min(content_offset(text, index, masked), text.size()));
                if (step % 20 == 14)
                    model.place_caret(offset);
                else
                    model.select_to(offset);
                break;
            }
            case 16:  // cut
                if (!masked && !model.selected_range.empty()) model.replace_text(std::nullopt, "");
                break;
            case 17:
                masked = !masked;
                break;
            case 18: {  // the input method reads text around the caret
                const Utf16Range range = input.range(units_of(model));
                std::optional<Utf16Range> adjusted;
                const std::string text = model.text_in_utf16_range(range, adjusted);
                require(adjusted.has_value(), "the range read is given");
                const ByteRange bytes = model.to_byte_range(*adjusted);
                require(bytes.start <= bytes.end && on_boundary(*model.content, bytes.start) &&
                            on_boundary(*model.content, bytes.end) &&
                            model.content->compare(bytes.start, bytes.end - bytes.start, text) == 0,
                        "the text read is the content in the range given back");
                break;
            }
            case 19:
                check_clusters(model);
                break;
        }
        check_state(model, masked);
        if (model.content != before) check_undo(before, model);
    }
    model.clear();
    check_state(model, masked);
    return 0;
}
