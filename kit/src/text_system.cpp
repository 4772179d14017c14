// Text on Qt: font registration, one-line shaping with byte positions, wrapped layouts.
#include "kit/text_system.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "kit/window.h"
#include "window_impl.h"

namespace kit {
namespace {

constexpr qreal kNoWrapWidth = 1e7;

QFont to_qfont(const Font& font, float size_px) {
    QFont f;
    if (!font.family.empty()) f.setFamilies({QString::fromStdString(font.family)});
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    f.setStyle(font.style == FontStyle::Italic ? QFont::StyleItalic : QFont::StyleNormal);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size_px))));
    // Unhinted metrics keep widths the same at every scale factor.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// UTF-16 text with the UTF-8 byte offset of every code unit (and one past the end).
struct Utf16 {
    QString text;
    std::vector<std::size_t> byte_of_unit;
};

// Decoded by ICU: an ill-formed sequence (overlong, a surrogate, past U+10FFFF, cut short) is
// one U+FFFD for the bytes ICU takes it to span.
Utf16 to_utf16(std::string_view s) {
    Utf16 out;
    out.text.reserve(static_cast<qsizetype>(s.size()));
    out.byte_of_unit.reserve(s.size() + 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, i, s.size(), c);
        if (U16_LENGTH(c) == 2) {
            out.text.append(QChar(U16_LEAD(c)));
            out.text.append(QChar(U16_TRAIL(c)));
            out.byte_of_unit.push_back(start);
            out.byte_of_unit.push_back(start);
        } else {
            out.text.append(c == u'\n' ? QChar(QChar::LineSeparator) : QChar(static_cast<char16_t>(c)));
            out.byte_of_unit.push_back(start);
        }
    }
    out.byte_of_unit.push_back(s.size());
    return out;
}

// Where a layout may put ink, from its own origin: its lines' text and every glyph's outline,
// which can reach past them (accents, overhangs), and a pixel around for the antialiasing.
QRectF ink_of(const QTextLayout& layout) {
    QRectF ink;
    for (int i = 0; i < layout.lineCount(); ++i) ink |= layout.lineAt(i).naturalTextRect();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= font.boundingRect(glyphs[i]).translated(positions[i]);
    }
    return ink.adjusted(-1, -1, 1, 1);
}

Bounds to_bounds(const QRectF& r) {
    return {{float(r.x()), float(r.y())}, {float(r.width()), float(r.height())}};
}

std::uint64_t key_of_colour(std::uint64_t h, Hsla c) { return key_of(h, c.h, c.s, c.l, c.a); }

int unit_of_byte(const Utf16& u, std::size_t byte) {
    auto it = std::lower_bound(u.byte_of_unit.begin(), u.byte_of_unit.end(), byte);
    return static_cast<int>(it - u.byte_of_unit.begin());
}

// A text cut to a number of lines: what to lay out, and the length of each line in it.
struct ClampedText {
    QString text;
    std::vector<int> line_lengths;
};

// Where a line limit cuts `text` (none when it fits): its first lines as they wrap, then as
// much of the next as fits before an ellipsis, cut at a character boundary (grapheme) with
// the spaces before the ellipsis dropped. Only a few lines' worth of the text is shaped, so a
// huge text costs no more than a short one.
std::optional<ClampedText> clamp_lines(std::string_view text, const QFont& font, const QTextOption& option,
                                       qreal width, std::size_t max_lines) {
    // No line holds more than this many code units of any real text; what lies beyond the
    // limit's lines and one more is never shown.
    constexpr std::size_t kUnitsPerLine = 1024;
    Utf16 u = to_utf16(text);
    const std::size_t budget = (max_lines + 1) * kUnitsPerLine;
    bool truncated = false;
    if (static_cast<std::size_t>(u.text.size()) > budget) {
        qsizetype end = static_cast<qsizetype>(budget);
        if (u.text.at(end - 1).isHighSurrogate()) --end;
        u.text.truncate(end);
        truncated = true;
    }

    QTextLayout probe(u.text, font);
    probe.setTextOption(option);
    probe.beginLayout();
    std::vector<int> starts, lengths;
    while (starts.size() <= max_lines) {
        QTextLine line = probe.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        starts.push_back(line.textStart());
        lengths.push_back(line.textLength());
    }
    probe.endLayout();
    if (starts.empty() || (starts.size() <= max_lines && !truncated)) return std::nullopt;

    // The cut line, and the text that could still fit on it: its own and the next line's.
    const std::size_t last = std::min(starts.size(), max_lines) - 1;
    const int from = starts[last];
    const int reach = lengths[last] + (last + 1 < lengths.size() ? lengths[last + 1] : 0);
    QString tail = u.text.mid(from, reach);
    if (const qsizetype hard = tail.indexOf(QChar(QChar::LineSeparator)); hard >= 0) tail.truncate(hard);

    const QString ellipsis(QChar(0x2026));
    const qreal ellipsis_width = QFontMetricsF(font).horizontalAdvance(ellipsis);
    QTextLayout shaped(tail, font);
    QTextOption one_line;
    one_line.setWrapMode(QTextOption::NoWrap);
    shaped.setTextOption(one_line);
    shaped.beginLayout();
    QTextLine line = shaped.createLine();
    if (line.isValid()) line.setLineWidth(kNoWrapWidth);
    shaped.endLayout();
    int keep = 0;
    if (line.isValid()) {
        for (int p = static_cast<int>(tail.size()); p > 0; --p) {
            if (!shaped.isValidCursorPosition(p)) continue;
            int q = p;
            while (q > 0 && tail.at(q - 1).isSpace()) --q;
            if (q > 0 && line.cursorToX(q) + ellipsis_width <= width) {
                keep = q;
                break;
            }
        }
    }

    ClampedText out;
    out.text = u.text.left(from) + tail.left(keep) + ellipsis;
    out.line_lengths.assign(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(last));
    out.line_lengths.push_back(keep + 1);
    return out;
}

}  // namespace

struct ShapedLine::Impl {
    std::unique_ptr<QTextLayout> layout;
    std::vector<ShapedGlyph> glyphs;
    std::size_t len = 0;
    float width = 0, ascent = 0, descent = 0, font_size = 0;
    struct Line {
        float x0, x1, offset, thickness;
        QColor color;
    };
    std::vector<Line> underlines;
    // Equal for lines shaped from the same text and runs.
    std::uint64_t key = 0;
    // ink_of(layout), found at the first paint.
    mutable std::optional<QRectF> ink;
};

float ShapedLine::width() const { return impl_ ? impl_->width : 0; }
float ShapedLine::font_size() const { return impl_ ? impl_->font_size : 0; }
std::size_t ShapedLine::len() const { return impl_ ? impl_->len : 0; }

const std::vector<ShapedGlyph>& ShapedLine::glyphs() const {
    static const std::vector<ShapedGlyph> none;
    return impl_ ? impl_->glyphs : none;
}

float ShapedLine::x_for_index(std::size_t index) const {
    for (const ShapedGlyph& g : glyphs())
        if (g.index >= index) return g.x;
    return width();
}

void ShapedLine::paint(Window& window, Point origin, float line_height) const {
    if (!impl_ || !impl_->layout) return;
    Window::Impl& f = window.impl();
    if (!impl_->ink) impl_->ink = ink_of(*impl_->layout);
    const QPointF at(origin.x, origin.y + (line_height - (impl_->ascent + impl_->descent)) / 2);
    QRectF ink = impl_->ink->translated(at);
    const qreal baseline = at.y() + impl_->ascent;
    // On whole device pixels, so a 1 px line stays one sharp row.
    const qreal dpr = f.scale;
    std::vector<std::pair<QRectF, QColor>> lines;
    for (const Impl::Line& u : impl_->underlines) {
        const qreal y = std::round((baseline + u.offset) * dpr) / dpr;
        lines.emplace_back(QRectF(origin.x + u.x0, y, u.x1 - u.x0, u.thickness), u.color);
        ink |= lines.back().first;
    }
    f.add_op(to_bounds(ink), key_of(impl_->key, at.x(), at.y(), dpr),
           [impl = impl_, at, lines = std::move(lines)](QPainter& p) {
               impl->layout->draw(&p, at);
               for (const auto& [rect, colour] : lines) p.fillRect(rect, colour);
           },
           true);
}

struct WrappedText::Impl {
    std::unique_ptr<QTextLayout> layout;
    Size size;
    std::size_t lines = 0;
    std::optional<std::string> cut_text;
    // Equal for layouts of the same text, font and width.
    std::uint64_t key = 0;
    // ink_of(layout), found at the first paint.
    std::optional<QRectF> ink;
};

Size WrappedText::size() const { return impl_->size; }
std::size_t WrappedText::line_count() const { return impl_->lines; }
const std::optional<std::string>& WrappedText::cut_text() const { return impl_->cut_text; }

void WrappedText::paint(Window& window, Point origin, Hsla color) const {
    if (!impl_->ink) impl_->ink = ink_of(*impl_->layout);
    const QPointF at(origin.x, origin.y);
    const QColor pen = to_qcolor(color);
    window.impl().add_op(to_bounds(impl_->ink->translated(at)), key_of_colour(key_of(impl_->key, at.x(), at.y()), color),
                       [impl = impl_, at, pen](QPainter& p) {
                           p.setPen(pen);
                           impl->layout->draw(&p, at);
                       },
                       true);
}

struct TextSystem::Cache {
    std::unordered_map<std::string, std::shared_ptr<WrappedText::Impl>> current, previous;
};

TextSystem::TextSystem() : cache_(std::make_unique<Cache>()) {}
TextSystem::~TextSystem() {
    for (int id : font_ids_) QFontDatabase::removeApplicationFont(id);
}

Result<void> TextSystem::register_fonts(std::span<const std::span<const std::uint8_t>> fonts) {
    std::vector<int> added;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const auto& bytes = fonts[i];
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        if (id < 0) {
            for (int a : added) QFontDatabase::removeApplicationFont(a);
            return Error{"font " + std::to_string(i + 1) + " of " + std::to_string(fonts.size()) +
                         " is not a font the text system can load"};
        }
        added.push_back(id);
    }
    font_ids_.insert(font_ids_.end(), added.begin(), added.end());
    return {};
}

std::vector<std::string> TextSystem::registered_families() const {
    std::vector<std::string> out;
    for (int id : font_ids_)
        for (const QString& f : QFontDatabase::applicationFontFamilies(id)) out.push_back(f.toStdString());
    return out;
}

ShapedLine TextSystem::shape_line(std::string_view text, float font_size, std::span<const TextRun> runs) {
    auto impl = std::make_shared<ShapedLine::Impl>();
    const Utf16 u = to_utf16(text);
    impl->len = text.size();
    impl->font_size = font_size;
    impl->key = key_of(std::hash<std::string_view>{}(text), font_size);
    for (const TextRun& run : runs) {
        impl->key = key_of(impl->key, static_cast<std::uint64_t>(run.len), std::hash<std::string>{}(run.font.family),
                           static_cast<std::uint64_t>(run.font.weight), static_cast<std::uint64_t>(run.font.style));
        impl->key = key_of_colour(impl->key, run.color);
        if (run.underline)
            impl->key = key_of_colour(key_of(impl->key, run.underline->thickness),
                                      run.underline->color.value_or(run.color));
    }
    impl->layout = std::make_unique<QTextLayout>(u.text);
    // Without it Qt shapes the text again at every draw.
    impl->layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    std::size_t byte = 0;
    for (const TextRun& run : runs) {
        const std::size_t end = std::min(text.size(), byte + run.len);
        const int from = unit_of_byte(u, byte), to = unit_of_byte(u, end);
        if (to > from) {
            QTextLayout::FormatRange r;
            r.start = from;
            r.length = to - from;
            r.format.setFont(to_qfont(run.font, font_size));
            r.format.setForeground(to_qcolor(run.color));
            formats.append(r);
        }
        byte = end;
    }
    impl->layout->setFont(runs.empty() ? to_qfont({}, font_size) : to_qfont(runs.front().font, font_size));
    impl->layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Found once here: left to Qt, every cursor position below would scan the whole text for it.
    option.setTextDirection(u.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    impl->layout->setTextOption(option);
    impl->layout->beginLayout();
    QTextLine line = impl->layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kNoWrapWidth);
        line.setPosition(QPointF(0, 0));
    }
    impl->layout->endLayout();
    if (!line.isValid()) return ShapedLine(std::move(impl));

    impl->width = static_cast<float>(line.naturalTextWidth());
    impl->ascent = static_cast<float>(line.ascent());
    impl->descent = static_cast<float>(line.descent());
    for (int i = 0; i < u.text.size(); ++i) {
        if (!impl->layout->isValidCursorPosition(i)) continue;
        impl->glyphs.push_back({static_cast<float>(line.cursorToX(i)), u.byte_of_unit[static_cast<std::size_t>(i)]});
    }
    ShapedLine shaped(impl);
    byte = 0;
    for (const TextRun& run : runs) {
        const std::size_t end = std::min(text.size(), byte + run.len);
        if (run.underline && end > byte) {
            const QFontMetricsF metrics(to_qfont(run.font, font_size));
            impl->underlines.push_back({shaped.x_for_index(byte), shaped.x_for_index(end),
                                        static_cast<float>(metrics.underlinePos()), run.underline->thickness,
                                        to_qcolor(run.underline->color.value_or(run.color))});
        }
        byte = end;
    }
    return shaped;
}

WrappedText TextSystem::layout_text(std::string_view text, const Font& font, float font_size, float line_height,
                                    std::optional<float> wrap_width, std::size_t max_lines) {
    // The numbers go in as raw bytes: writing them out as text cost more than the lookup. The
    // text's length first keeps text and family apart whatever bytes they hold.
    std::string key;
    key.reserve(text.size() + font.family.size() + 40);
    const auto append_raw = [&key](auto v) {
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    };
    append_raw(text.size());
    append_raw(font.weight);
    append_raw(font.style);
    append_raw(font_size);
    append_raw(line_height);
    append_raw(wrap_width.has_value());
    append_raw(wrap_width.value_or(0.f));
    append_raw(max_lines);
    key.append(text);
    key.append(font.family);
    if (auto it = cache_->current.find(key); it != cache_->current.end()) return WrappedText(it->second);
    if (auto it = cache_->previous.find(key); it != cache_->previous.end()) {
        auto impl = it->second;
        cache_->current.emplace(key, impl);
        return WrappedText(impl);
    }

    auto impl = std::make_shared<WrappedText::Impl>();
    impl->key = std::hash<std::string>{}(key);
    const QFont qfont = to_qfont(font, font_size);
    QTextOption option;
    option.setWrapMode(!wrap_width ? QTextOption::NoWrap
                       : max_lines ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                   : QTextOption::WordWrap);
    const qreal width = wrap_width ? std::max(0.f, *wrap_width) : kNoWrapWidth;
    std::optional<ClampedText> clamped;
    if (max_lines) clamped = clamp_lines(text, qfont, option, width, max_lines);
    if (clamped) impl->cut_text = clamped->text.toStdString();
    impl->layout = std::make_unique<QTextLayout>(clamped ? clamped->text : to_utf16(text).text, qfont);
    impl->layout->setCacheEnabled(true);
    impl->layout->setTextOption(option);
    impl->layout->beginLayout();
    float y = 0, widest = 0;
    for (QTextLine line = impl->layout->createLine(); line.isValid(); line = impl->layout->createLine()) {
        // A cut text keeps the lines it was measured with: the ellipsis never wraps.
        if (clamped) line.setNumColumns(clamped->line_lengths[std::min(impl->lines, clamped->line_lengths.size() - 1)]);
        else line.setLineWidth(width);
        const float glyphs = static_cast<float>(line.ascent() + line.descent());
        line.setPosition(QPointF(0, y + (line_height - glyphs) / 2));
        y += line_height;
        widest = std::max(widest, static_cast<float>(line.naturalTextWidth()));
        ++impl->lines;
    }
    impl->layout->endLayout();
    impl->size = {widest, y};
    cache_->current.emplace(std::move(key), impl);
    return WrappedText(impl);
}

void TextSystem::end_frame() {
    cache_->previous = std::move(cache_->current);
    cache_->current.clear();
}

}  // namespace kit
