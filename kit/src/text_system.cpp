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
#include <vector>

#include "kit/window.h"
#include "line_clamp.h"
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
// one U+FFFD for the bytes ICU takes it to span. At most `max_units` code units, whole
// characters: the last offset tells how far it read.
Utf16 to_utf16(std::string_view s, std::size_t max_units = SIZE_MAX) {
    Utf16 out;
    const std::size_t reserve = std::min(s.size(), max_units);
    out.text.reserve(static_cast<qsizetype>(reserve));
    out.byte_of_unit.reserve(reserve + 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, i, s.size(), c);
        if (out.byte_of_unit.size() + U16_LENGTH(c) > max_units) {
            i = start;
            break;
        }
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
    out.byte_of_unit.push_back(i);
    return out;
}

// What a layout's first `lines` lines (all by default) cover, from its own origin: their text
// and every glyph's outline, which can reach past them (accents, overhangs).
QRectF extent_of(const QTextLayout& layout, int lines = -1) {
    if (lines < 0 || lines > layout.lineCount()) lines = layout.lineCount();
    if (lines == 0) return {};
    QRectF extent;
    for (int i = 0; i < lines; ++i) extent |= layout.lineAt(i).naturalTextRect();
    const QTextLine last = layout.lineAt(lines - 1);
    for (const QGlyphRun& run : layout.glyphRuns(0, last.textStart() + last.textLength())) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            extent |= font.boundingRect(glyphs[i]).translated(positions[i]);
    }
    return extent;
}

// Where a layout may put ink: its extent and a pixel around for the antialiasing.
QRectF ink_of(const QRectF& extent) { return extent.adjusted(-1, -1, 1, 1); }
QRectF ink_of(const QTextLayout& layout) { return ink_of(extent_of(layout)); }

Bounds to_bounds(const QRectF& r) {
    return {{float(r.x()), float(r.y())}, {float(r.width()), float(r.height())}};
}

std::uint64_t key_of_colour(std::uint64_t h, Hsla c) { return key_of(h, c.h, c.s, c.l, c.a); }

int unit_of_byte(const Utf16& u, std::size_t byte) {
    auto it = std::lower_bound(u.byte_of_unit.begin(), u.byte_of_unit.end(), byte);
    return static_cast<int>(it - u.byte_of_unit.begin());
}

// `r` grown to whole device pixels.
QRectF round_out(const QRectF& r, qreal dpr) {
    const qreal left = std::floor(r.left() * dpr) / dpr, top = std::floor(r.top() * dpr) / dpr;
    return QRectF(QPointF(left, top), QPointF(std::ceil(r.right() * dpr) / dpr, std::ceil(r.bottom() * dpr) / dpr));
}

std::unique_ptr<QTextLayout> new_layout(const QString& text, const QFont& font, const QTextOption& option) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    layout->setTextOption(option);
    return layout;
}

// Lines laid out one under the other: the width of each, and the height of the first ones.
struct Placed {
    std::vector<float> widths;
    float line_height = 0;

    std::size_t lines() const { return widths.size(); }
    float height(std::size_t lines) const {
        float height = 0;
        for (std::size_t i = 0; i < lines; ++i) height += line_height;
        return height;
    }
    float widest(std::size_t lines) const {
        return lines ? *std::max_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(lines)) : 0;
    }
};

// Lays out up to `max` lines of `layout` at `width`, one under the other, the glyphs of each
// centred in `line_height`. With `held`, a line that shows nothing (a tab that wrapped alone
// measures a tab stop) takes no width.
Placed place_lines(QTextLayout& layout, qreal width, float line_height, std::size_t max, bool held = false) {
    Placed out{{}, line_height};
    float y = 0;
    layout.beginLayout();
    while (out.lines() < max) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const float glyphs = static_cast<float>(line.ascent() + line.descent());
        line.setPosition(QPointF(0, y + (line_height - glyphs) / 2));
        y += line_height;
        const bool blank = held && shows_nothing(QStringView(layout.text()).mid(line.textStart(), line.textLength()));
        out.widths.push_back(blank ? 0 : static_cast<float>(line.naturalTextWidth()));
    }
    layout.endLayout();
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
    // When a limit cut the text: the line that ends in the ellipsis, drawn after the layout's
    // first `whole_lines` lines (the layout has a line or two more, laid out to find the cut).
    std::unique_ptr<QTextLayout> cut_line;
    int whole_lines = 0;
    Size size;
    std::size_t lines = 0;
    std::optional<std::string> cut_text;
    // Held to a number of lines, and so to its lines' boxes; how far its font's glyphs reach
    // past the top and the bottom of a line shorter than they.
    bool held = false;
    float overhang = 0;
    // Equal for layouts of the same text, font and width.
    std::uint64_t key = 0;
    // What the lines drawn cover (extent_of), found at the first paint.
    std::optional<QRectF> extent;

    void draw(QPainter& p, QPointF at) const {
        if (!cut_line) return layout->draw(&p, at);
        for (int i = 0; i < whole_lines; ++i) layout->lineAt(i).draw(&p, at);
        cut_line->draw(&p, at);
    }
};

Size WrappedText::size() const { return impl_->size; }
std::size_t WrappedText::line_count() const { return impl_->lines; }
const std::optional<std::string>& WrappedText::cut_text() const { return impl_->cut_text; }

void WrappedText::paint(Window& window, Bounds box, Hsla color) const {
    if (!impl_->extent) {
        if (!impl_->cut_line) impl_->extent = extent_of(*impl_->layout);
        else impl_->extent = extent_of(*impl_->layout, impl_->whole_lines) | extent_of(*impl_->cut_line);
    }
    const QPointF at(box.origin.x, box.origin.y);
    const QRectF extent = impl_->extent->translated(at);
    const QColor pen = to_qcolor(color);
    const auto paint = [&] {
        window.impl().add_op(to_bounds(ink_of(extent)), key_of_colour(key_of(impl_->key, at.x(), at.y()), color),
                             [impl = impl_, at, pen](QPainter& p) {
                                 p.setPen(pen);
                                 impl->draw(p, at);
                             },
                             true);
    };
    // Without a line limit a text may run past its box (a long word keeps its line).
    if (!impl_->held) return paint();
    // A held text stays on its lines: the box, a pixel wider on each side for the antialiasing
    // of a glyph that ends at its edge, and as tall as the font's glyphs where they are taller
    // than the lines. Only a text that reaches past them (marks stacked high, a cluster wider
    // than the box) is clipped; any other paints as it always has.
    const qreal dpr = window.paint_scale() > 0 ? window.paint_scale() : 1;
    const QRectF lines = round_out(QRectF(box.left() - 1, box.top() - impl_->overhang, box.size.width + 2,
                                          box.size.height + 2 * impl_->overhang),
                                   dpr);
    if (lines.contains(extent)) return paint();
    window.with_content_mask(to_bounds(lines), paint);
}

namespace {

// A text held to `max_lines`: its lines as they wrap when they are no more; otherwise all but
// the last of them as they wrap, and then the cut line. Only a few lines' worth of the text is
// laid out, so a huge text costs no more than a short one.
void lay_out_held(WrappedText::Impl& impl, std::string_view text, const QFont& font, QTextOption option, qreal width,
                  float line_height, std::size_t max_lines) {
    // No line holds more than this many code units of any real text; what lies beyond the
    // limit's lines and one more is never shown.
    constexpr std::size_t kUnitsPerLine = 1024;
    impl.held = true;
    const QFontMetricsF metrics(font);
    impl.overhang = std::max(0.f, static_cast<float>(metrics.ascent() + metrics.descent() - line_height) / 2);
    const std::string_view shown = visible_lines(text);
    Utf16 u = to_utf16(shown, (max_lines + 1) * kUnitsPerLine);
    const bool truncated = u.byte_of_unit.back() < shown.size();
    if (truncated) u.text.truncate(last_cluster_start(u.text));
    // The cut line keeps the direction of the whole text.
    option.setTextDirection(u.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    auto layout = new_layout(u.text, font, option);
    const Placed placed = place_lines(*layout, width, line_height, max_lines + 1, true);
    if (placed.lines() <= max_lines && !truncated) {
        impl.layout = std::move(layout);
        impl.lines = placed.lines();
        impl.size = {placed.widest(impl.lines), placed.height(impl.lines)};
        return;
    }

    // The cut line, and the text that could still fit on it: its own and the next line's, up
    // to a hard break.
    const int whole = static_cast<int>(std::min(placed.lines(), max_lines)) - 1;
    const int from = layout->lineAt(whole).textStart();
    int reach = layout->lineAt(whole).textLength();
    if (whole + 1 < layout->lineCount()) reach += layout->lineAt(whole + 1).textLength();
    QString tail = u.text.mid(from, reach);
    for (qsizetype i = 0; i < tail.size(); ++i) {
        if (tail.at(i) == QChar::LineSeparator || tail.at(i) == QChar::ParagraphSeparator) {
            tail.truncate(i);
            break;
        }
    }

    std::unique_ptr<QTextLayout> cut = ellipsized_line(tail, font, option, width);
    QTextLine last = cut->lineAt(0);
    const float glyphs = static_cast<float>(last.ascent() + last.descent());
    const float top = placed.height(static_cast<std::size_t>(whole));
    last.setPosition(QPointF(0, top + (line_height - glyphs) / 2));
    impl.cut_text = (u.text.left(from) + cut->text()).toStdString();
    impl.lines = static_cast<std::size_t>(whole) + 1;
    impl.size = {std::max(placed.widest(static_cast<std::size_t>(whole)), static_cast<float>(last.naturalTextWidth())),
                 top + line_height};
    impl.layout = std::move(layout);
    impl.cut_line = std::move(cut);
    impl.whole_lines = whole;
}

}  // namespace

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
    if (max_lines) {
        lay_out_held(*impl, text, qfont, option, width, line_height, max_lines);
    } else {
        auto layout = new_layout(to_utf16(text).text, qfont, option);
        const Placed placed = place_lines(*layout, width, line_height, SIZE_MAX);
        impl->layout = std::move(layout);
        impl->lines = placed.lines();
        impl->size = {placed.widest(impl->lines), placed.height(impl->lines)};
    }
    cache_->current.emplace(std::move(key), impl);
    return WrappedText(impl);
}

void TextSystem::end_frame() {
    cache_->previous = std::move(cache_->current);
    cache_->current.clear();
}

}  // namespace kit
