// The wordmark.
#include "views/wordmark.h"

#include "views/images.h"

namespace vorn::views {

kit::Img wordmark_image(float width) {
    // The picture is 1128 × 360.
    return kit::img(wordmark_image_data())
        .width(kit::px(width))
        .height(kit::px(360 * width / 1128))
        .flex_none();
}

}  // namespace vorn::views
