// Text on Qt: font registration, one-line shaping with byte positions, wrapped layouts.
#include "kit/text_system.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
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
    QPainter& p = window.painter();
    const float top = origin.y + (line_height - (impl_->ascent + impl_->descent)) / 2;
    impl_->layout->draw(&p, QPointF(origin.x, top));
    const float baseline = top + impl_->ascent;
    // On whole device pixels, so a 1 px line stays one sharp row.
    const qreal dpr = p.device()->devicePixelRatioF();
    for (const Impl::Line& u : impl_->underlines) {
        const qreal y = std::round((baseline + u.offset) * dpr) / dpr;
        p.fillRect(QRectF(origin.x + u.x0, y, u.x1 - u.x0, u.thickness), u.color);
    }
}

struct WrappedText::Impl {
    std::unique_ptr<QTextLayout> layout;
    Size size;
    std::size_t lines = 0;
};

Size WrappedText::size() const { return impl_->size; }
std::size_t WrappedText::line_count() const { return impl_->lines; }

void WrappedText::paint(Window& window, Point origin, Hsla color) const {
    QPainter& p = window.painter();
    p.setPen(to_qcolor(color));
    impl_->layout->draw(&p, QPointF(origin.x, origin.y));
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
    impl->layout = std::make_unique<QTextLayout>(u.text);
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
    const Utf16 u = to_utf16(text);
    impl->layout = std::make_unique<QTextLayout>(u.text, to_qfont(font, font_size));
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
