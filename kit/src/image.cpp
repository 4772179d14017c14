// Decoding an encoded image at the size it is drawn, safely from any thread.
#include "kit/image.h"

#include <sys/mman.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace kit {

namespace {

// An opaque picture (every alpha 255, whatever the file's colour type) is kept without alpha,
// so that drawing it copies its pixels instead of blending them. Conversions happen in place
// where Qt can: a full-window backdrop must not be held three times over while it loads.
QImage drawing_format(QImage decoded) {
    if (!decoded.hasAlphaChannel()) return std::move(decoded).convertToFormat(QImage::Format_RGB32);
    QImage img = std::move(decoded).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255) return img;
    }
    return std::move(img).convertToFormat(QImage::Format_RGB32);
}

// The size in a PNG's header: the signature, then the IHDR chunk with the width and the height
// (4 bytes each, most significant first); 0 × 0 for anything else. Read without Qt's image
// reader, which looks through the image plugins the first time it is used.
QSize png_size(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t start[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (bytes.size() < sizeof start + 8 ||
        !std::equal(std::begin(start), std::end(start), bytes.begin()))
        return {0, 0};
    const auto number = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
               std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
    };
    const std::uint32_t w = number(16), h = number(20);
    // The format's own limit: 2^31 - 1 each.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return {0, 0};
    return {static_cast<int>(w), static_cast<int>(h)};
}

QByteArray as_byte_array(std::span<const std::uint8_t> bytes) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()));
}

// The format Qt's PNG reader gives an 8-bit RGB or RGBA picture (the colour type after the
// header's size and bit depth); nothing for the other kinds.
std::optional<QImage::Format> png_read_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 26 || bytes[24] != 8) return std::nullopt;
    if (bytes[25] == 2) return QImage::Format_RGB32;
    if (bytes[25] == 6) return QImage::Format_ARGB32;
    return std::nullopt;
}

// A full-window picture decoded into fresh memory faults in thousands of small pages, about a
// third of its decoding time; memory aligned to huge pages and marked for them faults in a few.
// Qt's reader decodes into a picture of the size and format it would make; when it would make
// another, it makes its own and this one is simply dropped.
QImage blank_on_huge_pages(QSize size, QImage::Format format) {
    constexpr std::size_t huge = std::size_t{2} << 20;
    constexpr std::size_t at_least = 4 * huge;  // smaller pictures gain nothing
    // Within the limit Qt's reader keeps to, so that a header cannot ask for more.
    const auto limit = static_cast<std::size_t>(QImageReader::allocationLimit()) << 20;
    const auto width = static_cast<std::size_t>(size.width());
    const auto height = static_cast<std::size_t>(size.height());
    if (width == 0 || height == 0 || width > limit / 4 / height) return {};
    const std::size_t line = width * 4, bytes = line * height;
    if (bytes < at_least) return {};
    void* memory = std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge);
    if (!memory) return {};
    madvise(memory, bytes, MADV_HUGEPAGE);
    return QImage(static_cast<uchar*>(memory), size.width(), size.height(),
                  static_cast<qsizetype>(line), format, [](void* m) { std::free(m); }, memory);
}

QImage read_png(std::span<const std::uint8_t> bytes, QSize size) {
    QImage picture;
    if (const auto format = png_read_format(bytes)) picture = blank_on_huge_pages(size, *format);
    QByteArray data = as_byte_array(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    if (!reader.read(&picture)) return {};
    return picture;
}

}  // namespace

std::shared_ptr<const Image> Image::from_encoded(std::span<const std::uint8_t> bytes) {
    return std::shared_ptr<const Image>(new Image(bytes));
}

Image::Image(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

QSize Image::size() const {
    std::call_once(header_once_, [this] { size_ = png_size(bytes_); });
    return size_;
}

int Image::width() const {
    return size().width();
}
int Image::height() const {
    return size().height();
}
bool Image::is_valid() const {
    return !size().isEmpty();
}

QImage Image::decode(QRect source, QSize size) const {
    QImage picture = read_png(bytes_, this->size());
    if (picture.isNull()) return {};
    picture = drawing_format(std::move(picture));
    const QImage::Format format = picture.format();
    // A part of the picture is copied out; the whole of it never is.
    if (source != picture.rect()) picture = picture.copy(source);
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return std::move(picture).convertToFormat(format);
}

FittedImage fit_image(QSize natural, Bounds box, ObjectFit fit, float scale) {
    const float sw = static_cast<float>(natural.width()), sh = static_cast<float>(natural.height());
    QRectF source(0, 0, sw, sh);
    Bounds lands = box;
    if (fit == ObjectFit::Contain) {
        const float s = std::min(box.size.width / sw, box.size.height / sh);
        lands.size = {sw * s, sh * s};
        lands.origin = {box.left() + (box.size.width - lands.size.width) / 2,
                        box.top() + (box.size.height - lands.size.height) / 2};
    } else if (fit == ObjectFit::Cover) {
        const float s = std::max(box.size.width / sw, box.size.height / sh);
        const float cw = box.size.width / s, ch = box.size.height / s;
        source = QRectF((sw - cw) / 2, (sh - ch) / 2, cw, ch);
    }
    return {source.toAlignedRect(), lands,
            QSize(std::max(1, static_cast<int>(std::lround(lands.size.width * scale))),
                  std::max(1, static_cast<int>(std::lround(lands.size.height * scale))))};
}

}  // namespace kit
