// The strict manifest reader: one pass over the JSON events, building the records directly and
// skipping unknown members without keeping them.
#include <array>
#include <limits>
#include <set>
#include <span>

#include "vorn_update/json_events.h"
#include "vorn_update/manifest.h"

namespace vorn::update {
namespace {

enum class Record { Manifest, File, Chunk };

// Member names in table order; the array form lists the values in this order too.
constexpr std::array<std::string_view, 6> manifest_keys{"product",  "platform", "version",
                                                        "sequence", "run",      "files"};
constexpr std::array<std::string_view, 4> file_keys{"path", "size", "executable", "chunks"};
constexpr std::array<std::string_view, 2> chunk_keys{"hash", "size"};

// Positions in the tables above.
namespace manifest_field {
enum : std::size_t { product, platform, version, sequence, run, files };
}
namespace file_field {
enum : std::size_t { path, size, executable, chunks };
}
namespace chunk_field {
enum : std::size_t { hash, size };
}

std::span<const std::string_view> keys_of(Record record) {
    switch (record) {
        case Record::Manifest:
            return manifest_keys;
        case Record::File:
            return file_keys;
        case Record::Chunk:
            return chunk_keys;
    }
    return {};
}

std::string_view name_of(Record record) {
    switch (record) {
        case Record::Manifest:
            return "manifest";
        case Record::File:
            return "file";
        case Record::Chunk:
            return "chunk";
    }
    return {};
}

// What the next JSON value is read into.
struct Target {
    enum Kind { Field, Skip, Root, FileItem, ChunkItem } kind;
    Record record = Record::Manifest;
    std::size_t index = 0;

    bool is(Record r, std::size_t i) const { return kind == Field && record == r && index == i; }
};

struct Frame {
    enum Kind { Record, Files, Chunks, Skip } kind = Skip;
    update::Record record = update::Record::Manifest;
    bool array_form = false;
    std::size_t count = 0;         // array form: values read so far
    std::uint32_t seen = 0;        // object form: bit per known key
    Target pending{Target::Skip};  // object form: where the value after the last key goes
    std::size_t depth = 0;         // skip: open containers
    std::set<std::string, std::less<>> unknown_keys;
};

class Reader final : public JsonEvents {
public:
    Result<Manifest, std::string> finish(Result<void, std::string> read) && {
        if (!read) return fail(error_.empty() ? std::move(read).error() : std::move(error_));
        return std::move(manifest_);
    }

    bool null() override { return skip_or_refuse(next(), "null"); }

    bool boolean(bool value) override {
        const auto target = next();
        if (!target) return false;
        if (target->is(Record::File, file_field::executable)) {
            manifest_.files.back().executable = value;
            return true;
        }
        return skip_or_refuse(target, "a boolean");
    }

    bool number(std::string_view text) override {
        const auto target = next();
        if (!target) return false;
        if (!is_integer_field(*target)) return skip_or_refuse(target, "a number");
        const auto value = whole_number(text);
        if (!value) {
            switch (value.error()) {
                case NotWhole::Negative:
                    return refuse(quoted(*target) + " is negative");
                case NotWhole::Fraction:
                    return refuse(quoted(*target) + " is not a whole number: " + std::string(text));
                case NotWhole::TooLarge:
                    return refuse(quoted(*target) + " is above 18446744073709551615");
            }
        }
        if (target->is(Record::Manifest, manifest_field::sequence)) {
            manifest_.sequence = *value;
        } else if (target->is(Record::File, file_field::size)) {
            manifest_.files.back().size = *value;
        } else {
            if (*value > std::numeric_limits<std::uint32_t>::max()) {
                return refuse(quoted(*target) + " is above 4294967295");
            }
            manifest_.files.back().chunks.back().size = static_cast<std::uint32_t>(*value);
        }
        return true;
    }

    bool string(std::string_view value) override {
        const auto target = next();
        if (!target) return false;
        if (target->kind != Target::Field) return skip_or_refuse(target, "a string");
        auto& m = manifest_;
        switch (target->record) {
            case Record::Manifest:
                switch (target->index) {
                    case manifest_field::product:
                        return take(parse_product(value), m.product);
                    case manifest_field::platform:
                        return take(parse_platform(value), m.platform);
                    case manifest_field::version:
                        m.version = value;
                        return true;
                    case manifest_field::run:
                        m.run = value;
                        return true;
                }
                break;
            case Record::File:
                if (target->index == file_field::path) {
                    m.files.back().path = value;
                    return true;
                }
                break;
            case Record::Chunk:
                if (target->index == chunk_field::hash)
                    return take(parse_chunk_hash(value), m.files.back().chunks.back().hash);
                break;
        }
        return skip_or_refuse(target, "a string");
    }

    bool start_object() override { return open(false); }
    bool start_array() override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(std::string_view name) override {
        Frame& frame = stack_.back();
        if (frame.kind == Frame::Skip) return true;
        const auto keys = keys_of(frame.record);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != name) continue;
            if (frame.seen & (1u << i)) return refuse(duplicate(name));
            frame.seen |= 1u << i;
            frame.pending = Target{Target::Field, frame.record, i};
            return true;
        }
        if (frame.unknown_keys.contains(name)) return refuse(duplicate(name));
        frame.unknown_keys.emplace(name);
        frame.pending = Target{Target::Skip};
        return true;
    }

private:
    std::optional<Target> next() {
        if (stack_.empty()) return Target{Target::Root};
        Frame& frame = stack_.back();
        switch (frame.kind) {
            case Frame::Skip:
                return Target{Target::Skip};
            case Frame::Files:
                return Target{Target::FileItem};
            case Frame::Chunks:
                return Target{Target::ChunkItem};
            case Frame::Record:
                break;
        }
        if (!frame.array_form) return frame.pending;
        const auto keys = keys_of(frame.record);
        if (frame.count == keys.size()) {
            refuse("a " + std::string(name_of(frame.record)) + " array holds more than " +
                   std::to_string(keys.size()) + " values");
            return std::nullopt;
        }
        return Target{Target::Field, frame.record, frame.count++};
    }

    bool open(bool array) {
        if (!stack_.empty() && stack_.back().kind == Frame::Skip) {
            ++stack_.back().depth;
            return true;
        }
        const auto target = next();
        if (!target) return false;
        switch (target->kind) {
            case Target::Skip:
                push(Frame::Skip).depth = 1;
                return true;
            case Target::Root:
                return push_record(Record::Manifest, array);
            case Target::FileItem:
                manifest_.files.emplace_back();
                return push_record(Record::File, array);
            case Target::ChunkItem:
                manifest_.files.back().chunks.emplace_back();
                return push_record(Record::Chunk, array);
            case Target::Field:
                if (array && target->is(Record::Manifest, manifest_field::files)) {
                    push(Frame::Files);
                    return true;
                }
                if (array && target->is(Record::File, file_field::chunks)) {
                    push(Frame::Chunks);
                    return true;
                }
                return skip_or_refuse(target, array ? "an array" : "an object");
        }
        return false;
    }

    Frame& push(Frame::Kind kind) {
        stack_.emplace_back().kind = kind;
        return stack_.back();
    }

    bool push_record(Record record, bool array) {
        Frame& frame = push(Frame::Record);
        frame.record = record;
        frame.array_form = array;
        return true;
    }

    bool close() {
        Frame& frame = stack_.back();
        if (frame.kind == Frame::Skip && --frame.depth > 0) return true;
        if (frame.kind == Frame::Record) {
            const auto keys = keys_of(frame.record);
            if (frame.array_form) {
                if (frame.count != keys.size()) {
                    return refuse("a " + std::string(name_of(frame.record)) + " array holds " +
                                  std::to_string(keys.size()) + " values, not " +
                                  std::to_string(frame.count));
                }
            } else {
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    const bool optional =
                        frame.record == Record::File && i == file_field::executable;
                    if (!optional && !(frame.seen & (1u << i))) {
                        return refuse("missing key \"" + std::string(keys[i]) + "\"");
                    }
                }
            }
        }
        stack_.pop_back();
        return true;
    }

    static bool is_integer_field(const Target& t) {
        return t.is(Record::Manifest, manifest_field::sequence) ||
               t.is(Record::File, file_field::size) || t.is(Record::Chunk, chunk_field::size);
    }

    static std::string duplicate(std::string_view name) {
        return "duplicate key \"" + std::string(name) + "\"";
    }

    static std::string quoted(const Target& t) {
        return "\"" + std::string(keys_of(t.record)[t.index]) + "\"";
    }

    static std::string_view expectation(const Target& t) {
        switch (t.kind) {
            case Target::Root:
                return "a manifest object or array";
            case Target::FileItem:
                return "a file object or array";
            case Target::ChunkItem:
                return "a chunk object or array";
            case Target::Skip:
                return "anything";
            case Target::Field:
                break;
        }
        if (is_integer_field(t)) return "a whole number";
        if (t.is(Record::File, file_field::executable)) return "true or false";
        if (t.is(Record::Manifest, manifest_field::files)) return "an array of files";
        if (t.is(Record::File, file_field::chunks)) return "an array of chunks";
        return "a string";
    }

    // A value that only an unknown member's place takes.
    bool skip_or_refuse(const std::optional<Target>& target, std::string_view found) {
        if (!target) return false;
        if (target->kind == Target::Skip) return true;
        std::string where =
            target->kind == Target::Field ? quoted(*target) + " must be " : "expected ";
        return refuse(where + std::string(expectation(*target)) + ", found " + std::string(found));
    }

    template <class T>
    bool take(Result<T, std::string> parsed, T& into) {
        if (!parsed) return refuse(std::move(parsed).error());
        into = std::move(parsed).value();
        return true;
    }

    bool refuse(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    Manifest manifest_;
    std::vector<Frame> stack_;
    std::string error_;
};

}  // namespace

Result<Manifest, std::string> parse_manifest(std::string_view text) {
    Reader reader;
    auto read = read_json_events(text, reader);
    return std::move(reader).finish(std::move(read));
}

}  // namespace vorn::update
