// Decoding ahead on threads of their own; std::async's futures wait for their thread when
// dropped, so that a decode never runs past the app.
#include "decoded_ahead.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <system_error>

#include "kit/app.h"

namespace kit {

void DecodedAhead::start(std::shared_ptr<const Image> image, QRect source, QSize size) {
    std::future<QImage> picture;
    try {
        picture = std::async(std::launch::async,
                             [image, source, size] { return image->decode(source, size); });
    } catch (const std::system_error&) {
        return;  // no thread to be had: the frame decodes it itself
    }
    started_.push_back({std::move(image), source, size, std::move(picture)});
}

std::optional<QImage> DecodedAhead::take(const Image& image, QRect source, QSize size) {
    std::optional<QImage> taken;
    for (Started& s : started_)
        if (s.image.get() == &image && s.source == source && s.size == size && !taken)
            taken = s.picture.get();
    std::erase_if(started_, [&](const Started& s) { return s.image.get() == &image; });
    return taken;
}

void App::decode_ahead(std::shared_ptr<const Image> image, Size box, ObjectFit fit) {
    if (!image || !image->is_valid()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const float scale = screen ? static_cast<float>(screen->devicePixelRatio()) : 1;
    const FittedImage fitted =
        fit_image(QSize(image->width(), image->height()), {{0, 0}, box}, fit, scale);
    decoded_ahead_->start(std::move(image), fitted.source, fitted.size);
}

std::optional<QImage> App::take_decoded_ahead(const Image& image, QRect source, QSize size) {
    std::optional<QImage> taken = decoded_ahead_->take(image, source, size);
    if (taken) ++decoded_ahead_taken_;
    return taken;
}

}  // namespace kit
