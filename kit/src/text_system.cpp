// Text on Qt: font registration, one-line shaping with byte positions, wrapped layouts.
#include "kit/text_system.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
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

Utf16 to_utf16(std::string_view s) {
    Utf16 out;
    out.text.reserve(static_cast<qsizetype>(s.size()));
    out.byte_of_unit.reserve(s.size() + 1);
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        char32_t cp = 0xFFFD;
        if (b0 < 0x80) {
            cp = b0;
        } else {
            const std::size_t need = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
            if (need && i + need <= s.size()) {
                char32_t v = b0 & (0xFF >> (need + 1));
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    const auto b = static_cast<unsigned char>(s[i + k]);
                    if ((b & 0xC0) != 0x80) { ok = false; break; }
                    v = (v << 6) | (b & 0x3F);
                }
                if (ok) { cp = v; len = need; }
            }
        }
        if (cp >= 0x10000) {
            out.text.append(QChar(QChar::highSurrogate(cp)));
            out.text.append(QChar(QChar::lowSurrogate(cp)));
            out.byte_of_unit.push_back(i);
            out.byte_of_unit.push_back(i);
        } else {
            out.text.append(cp == u'\n' ? QChar(QChar::LineSeparator) : QChar(static_cast<char16_t>(cp)));
            out.byte_of_unit.push_back(i);
        }
        i += len;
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
    // Equal for layouts of the same text, font and width.
    std::uint64_t key = 0;
    // ink_of(layout), found at the first paint.
    std::optional<QRectF> ink;
};

Size WrappedText::size() const { return impl_->size; }
std::size_t WrappedText::line_count() const { return impl_->lines; }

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
                                    std::optional<float> wrap_width) {
    // The numbers go in as raw bytes: writing them out as text cost more than the lookup. The
    // text's length first keeps text and family apart whatever bytes they hold.
    std::string key;
    key.reserve(text.size() + font.family.size() + 32);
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
    const Utf16 u = to_utf16(text);
    impl->layout = std::make_unique<QTextLayout>(u.text, to_qfont(font, font_size));
    impl->layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wrap_width ? QTextOption::WordWrap : QTextOption::NoWrap);
    impl->layout->setTextOption(option);
    impl->layout->beginLayout();
    float y = 0, width = 0;
    for (QTextLine line = impl->layout->createLine(); line.isValid(); line = impl->layout->createLine()) {
        line.setLineWidth(wrap_width ? std::max(0.f, *wrap_width) : kNoWrapWidth);
        const float glyphs = static_cast<float>(line.ascent() + line.descent());
        line.setPosition(QPointF(0, y + (line_height - glyphs) / 2));
        y += line_height;
        width = std::max(width, static_cast<float>(line.naturalTextWidth()));
        ++impl->lines;
    }
    impl->layout->endLayout();
    impl->size = {width, y};
    cache_->current.emplace(std::move(key), impl);
    return WrappedText(impl);
}

void TextSystem::end_frame() {
    cache_->previous = std::move(cache_->current);
    cache_->current.clear();
}

}  // namespace kit
