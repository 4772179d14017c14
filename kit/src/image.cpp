// Decoding an encoded image once, safely from any thread.
#include "kit/image.h"

#include <QByteArray>
#include <QImage>

namespace kit {

namespace {

// An opaque picture (every alpha 255, whatever the file's colour type) is kept without alpha,
// so that drawing it copies its pixels instead of blending them.
QImage drawing_format(const QImage& decoded) {
    QImage img = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255) return img;
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::shared_ptr<const Image> Image::from_encoded(std::span<const std::uint8_t> bytes) {
    return std::shared_ptr<const Image>(new Image(bytes));
}

Image::Image(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
Image::~Image() = default;

void Image::decode() const {
    std::call_once(decoded_once_, [this] {
        auto img = std::make_unique<QImage>();
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()),
                                                        static_cast<qsizetype>(bytes_.size()));
        if (img->loadFromData(data, "PNG")) *img = drawing_format(*img);
        else *img = QImage();
        image_ = std::move(img);
    });
}

int Image::width() const { decode(); return image_->width(); }
int Image::height() const { decode(); return image_->height(); }
bool Image::is_valid() const { decode(); return !image_->isNull(); }
const QImage& Image::decoded() const { decode(); return *image_; }

}  // namespace kit
