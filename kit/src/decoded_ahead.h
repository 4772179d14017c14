// Pictures decoded on threads of their own ahead of the frame that draws them, each taken once.
// Main thread only.
#pragma once

#include <QImage>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "kit/image.h"

namespace kit {

class DecodedAhead {
public:
    DecodedAhead() = default;
    DecodedAhead(const DecodedAhead&) = delete;
    DecodedAhead& operator=(const DecodedAhead&) = delete;
    // Waits for the decodes still running: none outlives the app.
    ~DecodedAhead() = default;

    void start(std::shared_ptr<const Image> image, QRect source, QSize size);
    // The picture started for exactly this, waiting for it if need be; every other one started
    // for `image` is dropped, so that a prediction that missed holds no memory.
    std::optional<QImage> take(const Image& image, QRect source, QSize size);

private:
    struct Started {
        std::shared_ptr<const Image> image;
        QRect source;
        QSize size;
        std::future<QImage> picture;
    };
    std::vector<Started> started_;
};

}  // namespace kit
