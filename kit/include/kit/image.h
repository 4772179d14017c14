// An encoded raster image (PNG). It keeps only its encoded bytes: a picture is decoded at the
// size it is drawn, and what is drawn is kept by whoever draws it, not here.
#pragma once

#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "kit/geometry.h"

class QImage;

namespace kit {

// How a picture fills a box: whole and centred in it, covering it (cropped about its centre),
// or stretched to it.
enum class ObjectFit : unsigned char { Contain, Cover, Fill };

class Image {
public:
    // The image refers to `bytes` without copying them: they must outlive the image (built-in
    // data does).
    static std::shared_ptr<const Image> from_encoded(std::span<const std::uint8_t> bytes);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The picture's own size, read from its header once; a picture that cannot be read is
    // 0 × 0 and not valid.
    int width() const;
    int height() const;
    bool is_valid() const;

    // The part `source` of the picture (in its own pixels) scaled to `size`, in the format a
    // window draws: without alpha when every pixel of the picture is opaque (drawing it then
    // copies instead of blending), else premultiplied. Decoded anew on every call, from any
    // thread; null when the picture cannot be decoded.
    QImage decode(QRect source, QSize size) const;

private:
    explicit Image(std::span<const std::uint8_t> bytes);
    QSize size() const;

    std::span<const std::uint8_t> bytes_;
    mutable std::once_flag header_once_;
    mutable QSize size_;
};

// A picture of `natural` size fitted into `box`: the part of it that shows (in its own pixels),
// where that lands (logical pixels), and the device pixels it takes there at `scale`.
struct FittedImage {
    QRect source;
    Bounds bounds;
    QSize size;
};
FittedImage fit_image(QSize natural, Bounds box, ObjectFit fit, float scale);

}  // namespace kit
