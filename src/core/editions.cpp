// The editions answer is read strictly on the parser's events, so that a member given twice or
// of the wrong type fails the whole answer instead of being silently merged.
#include "core/editions.h"

#include <algorithm>
#include <array>

#include "vorn_update/json_events.h"
#include "vorn_update/manifest.h"

namespace vorn::launcher {

namespace {

// Checks the editions answer one parser event at a time, with a stack of frames for where the
// parser stands. A false from any handler rejects the whole text. Unknown members and unknown
// entry fields are passed over with all their nested values, counted in skip_.
class OffersReader final : public update::JsonEvents {
public:
    // Moves the list out, so it is meant to be called once, after a successful parse.
    std::vector<Listed> take() { return std::move(list_); }

    // Null and numbers never fit an entry field. They count as Kind::Other and pass only where the
    // value is skipped.
    bool null() override { return scalar(Kind::Other, nullptr, false); }
    bool boolean(bool value) override { return scalar(Kind::Bool, nullptr, value); }
    bool number(std::string_view) override { return scalar(Kind::Other, nullptr, false); }
    bool string(std::string_view text) override { return scalar(Kind::String, &text, false); }

    bool start_object() override { return open(false); }
    bool start_array() override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Keys inside a skipped value are ignored. A second "editions", or a known field given twice
    // in one entry, fails the answer. slot_ records which field the next value fills, and Other
    // means the value is skipped.
    bool key(std::string_view name) override {
        if (skip_ > 0) return true;
        slot_ = Slot::Other;
        if (stack_.back() == Frame::TopObject) {
            if (name != "editions") return true;
            if (editions_seen_) return false;
            editions_seen_ = true;
            slot_ = Slot::Editions;
        } else {  // an entry object
            // The order must match Slot, so that index 0 is Name, 1 is Title and 2 is Available.
            static constexpr std::array<std::string_view, 3> names{"name", "title", "available"};
            auto it = std::find(names.begin(), names.end(), name);
            if (it == names.end()) return true;
            auto index = static_cast<std::size_t>(it - names.begin());
            if (field_seen_[index]) return false;
            field_seen_[index] = true;
            slot_ = static_cast<Slot>(index);
        }
        return true;
    }

private:
    enum class Frame { TopObject, TopArray, List, EntryObject, EntryArray };
    // The entry slots come first so that a field's index converts to its slot.
    enum class Slot { Name, Title, Available, Editions, Other };
    enum class Kind { String, Bool, Other };

    // Fills entry field index (name, title, available) when the value has its type.
    bool fill(std::size_t index, Kind kind, const std::string_view* text, bool flag) {
        // Indexes 0 and 1 are the string fields, and 2 is the boolean.
        if (index < 2) {
            if (kind != Kind::String) return false;
            (index == 0 ? entry_.name : entry_.title) = *text;
            return true;
        }
        if (kind != Kind::Bool) return false;
        entry_.available = flag;
        return true;
    }

    bool scalar(Kind kind, const std::string_view* text, bool flag) {
        if (skip_ > 0) return true;
        // An empty stack means a bare top-level scalar, which is no valid answer.
        if (stack_.empty()) return false;
        switch (stack_.back()) {
            case Frame::TopObject:
                // At the top a scalar fits only an unknown member, so {"editions": 5} fails.
                return slot_ == Slot::Other;
            case Frame::EntryObject:
                return slot_ == Slot::Other ||
                       fill(static_cast<std::size_t>(slot_), kind, text, flag);
            case Frame::EntryArray:
                // Array entries are positional, so a fourth value fails.
                if (fields_read_ >= 3) return false;
                return fill(fields_read_++, kind, text, flag);
            case Frame::TopArray:
            case Frame::List:
                return false;
        }
        return false;
    }

    // The first open picks the shape: an object with "editions", or an outer array. An unknown
    // member holding an object or array starts skipping at depth 1, and no frame is pushed for it.
    bool open(bool array) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        if (stack_.empty()) {
            stack_.push_back(array ? Frame::TopArray : Frame::TopObject);
            return true;
        }
        switch (stack_.back()) {
            case Frame::TopObject:
                if (slot_ == Slot::Other) {
                    skip_ = 1;
                    return true;
                }
                // "editions" must hold an array.
                if (!array) return false;
                stack_.push_back(Frame::List);
                return true;
            case Frame::TopArray:
                // The [[...]] form allows exactly one inner list, so a second element fails.
                if (!array || ++top_elements_ > 1) return false;
                stack_.push_back(Frame::List);
                return true;
            case Frame::List:
                // The entry past max_editions is refused before it is read, which bounds list_.
                if (list_.size() == max_editions) return false;
                // Reset for every entry, so duplicate and missing fields are judged per entry.
                entry_ = {};
                field_seen_ = {};
                fields_read_ = 0;
                stack_.push_back(array ? Frame::EntryArray : Frame::EntryObject);
                return true;
            case Frame::EntryObject:
                // A known field holding an object or array fails. An unknown one is skipped.
                if (slot_ != Slot::Other) return false;
                skip_ = 1;
                return true;
            case Frame::EntryArray:
                return false;
        }
        return false;
    }

    // Closing a skipped container only unwinds skip_, matching open, which pushed nothing for it.
    // An entry object is kept only when all three fields were seen, and an array entry only with
    // exactly three values.
    bool close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        Frame frame = stack_.back();
        stack_.pop_back();
        switch (frame) {
            case Frame::TopObject:
                // The top object succeeds only if "editions" appeared.
                return editions_seen_;
            case Frame::TopArray:
                return top_elements_ == 1;
            case Frame::List:
                return true;
            case Frame::EntryObject:
                if (std::find(field_seen_.begin(), field_seen_.end(), false) != field_seen_.end())
                    return false;
                list_.push_back(std::move(entry_));
                return true;
            case Frame::EntryArray:
                if (fields_read_ != 3) return false;
                list_.push_back(std::move(entry_));
                return true;
        }
        return false;
    }

    std::vector<Frame> stack_;
    std::size_t skip_ = 0;  // depth inside a member that is skipped
    Slot slot_ = Slot::Other;
    bool editions_seen_ = false;
    std::size_t top_elements_ = 0;
    Listed entry_;
    std::array<bool, 3> field_seen_{};
    std::size_t fields_read_ = 0;
    std::vector<Listed> list_;
};

}  // namespace

std::optional<std::vector<Listed>> read_offers(std::string_view text) {
    OffersReader reader;
    // Malformed JSON or any handler's false gives nothing. {"editions": []} gives an empty list.
    if (!update::read_json_events(text, reader)) return std::nullopt;
    return reader.take();
}

std::vector<Listed> keep_valid_names(std::vector<Listed> list) {
    // Bad names are dropped rather than failing the list, and the others keep their order.
    std::erase_if(list, [](const Listed& entry) { return !update::is_edition_name(entry.name); });
    return list;
}

// Four passes in priority order, each passing over "staff". Example: [staff (available), a (not
// available), b (available)] with "a" saved. Pass one fails, and pass two gives b. Null only when
// the list is empty or holds nothing but "staff".
const Listed* choose_edition(const std::vector<Listed>& list,
                             const std::optional<std::string>& saved) {
    auto first = [&](auto&& fits) -> const Listed* {
        for (const Listed& entry : list)
            if (entry.name != "staff" && fits(entry)) return &entry;
        return nullptr;
    };
    // An unset saved name never matches.
    auto is_saved = [&](const Listed& entry) { return saved && entry.name == *saved; };
    if (auto* found = first([&](const Listed& e) { return is_saved(e) && e.available; }))
        return found;
    if (auto* found = first([](const Listed& e) { return e.available; })) return found;
    if (auto* found = first(is_saved)) return found;
    return first([](const Listed&) { return true; });
}

}  // namespace vorn::launcher
