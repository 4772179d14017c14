// The wordmark.
#include "views/wordmark.h"

#include "views/images.h"

namespace vorn::views {

namespace {

// The picture is 1128 × 360.
kit::Size wordmark_size(float width) {
    // Height keeps the picture's 1128 : 360 ratio; width 282 gives 360 × 282 / 1128 = 90.
    return {width, 360 * width / 1128};
}

}  // namespace

kit::Img wordmark_image(float width) {
    const kit::Size size = wordmark_size(width);
    return kit::img(wordmark_image_data())
        .width(kit::px(size.width))
        .height(kit::px(size.height))
        .flex_none();
}

void decode_wordmark_ahead(kit::App& app, float width) {
    // The size comes from the same helper as wordmark_image, so the decoded picture matches the
    // drawn one.
    app.decode_ahead(wordmark_image_data(), wordmark_size(width), kit::ObjectFit::Contain);
}

}  // namespace vorn::views
