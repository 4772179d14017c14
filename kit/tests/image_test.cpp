// Images decoded at the size they are drawn, and ahead of the frame that first draws them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "kit/harness.h"
#include "kit/kit.h"
#include "test_fonts.h"

namespace kit {
namespace {

using testing_support::as_bytes;

// Left half red, right half blue, with the given alpha.
QByteArray halves_png(int w, int h, int alpha) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? qRgba(255, 0, 0, alpha) : qRgba(0, 0, 255, alpha));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

TEST(ImageDecode, GivesThePartAskedForAtTheSizeAskedFor) {
    static const QByteArray opaque = halves_png(8, 4, 255);
    static const QByteArray faded = halves_png(8, 4, 128);
    static const QByteArray junk("not a png");
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    struct Case {
        const char* what;
        const QByteArray* png;
        QRect source;
        QSize size;
        QImage::Format format;
        QRgb left, right;  // the first and the last pixel of the top row
    };
    const Case cases[] = {
        {"whole, halved", &opaque, {0, 0, 8, 4}, {4, 2}, QImage::Format_RGB32, red, blue},
        {"whole, as it is", &opaque, {0, 0, 8, 4}, {8, 4}, QImage::Format_RGB32, red, blue},
        {"right half, doubled", &opaque, {4, 0, 4, 4}, {8, 8}, QImage::Format_RGB32, blue, blue},
        {"not opaque",
         &faded,
         {0, 0, 8, 4},
         {4, 2},
         QImage::Format_ARGB32_Premultiplied,
         qRgba(128, 0, 0, 128),
         qRgba(0, 0, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = Image::from_encoded(as_bytes(*c.png));
        EXPECT_EQ(QSize(image->width(), image->height()), QSize(8, 4));
        const QImage decoded = image->decode(c.source, c.size);
        ASSERT_EQ(decoded.size(), c.size);
        EXPECT_EQ(decoded.format(), c.format);
        EXPECT_EQ(decoded.pixel(0, 0), c.left);
        EXPECT_EQ(decoded.pixel(c.size.width() - 1, 0), c.right);
    }
    EXPECT_TRUE(Image::from_encoded(as_bytes(junk))->decode({0, 0, 8, 4}, {4, 2}).isNull());
}

// Pictures of 8 MiB and more are decoded into memory of their own; they must come out exactly as
// Qt decodes them, whatever the kind of PNG (the kinds Qt decodes otherwise fall back to it).
TEST(ImageDecode, LargePicturesComeOutAsQtDecodesThem) {
    const auto encode = [](const QImage& img) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return out;
    };
    const auto pattern = [](QImage::Format format) {
        QImage img(2048, 1030, format);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) & 255));
        return img;
    };
    struct Case {
        const char* what;
        QImage picture;
    };
    const Case cases[] = {
        {"opaque", pattern(QImage::Format_RGB32)},
        {"with alpha", pattern(QImage::Format_ARGB32)},
        {"16-bit", pattern(QImage::Format_RGBA64)},
        {"grey", pattern(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray png = encode(c.picture);
        QImage want;
        ASSERT_TRUE(want.loadFromData(png, "PNG"));
        const auto image = Image::from_encoded(as_bytes(png));
        const QImage decoded = image->decode(want.rect(), want.size());
        ASSERT_EQ(decoded.size(), want.size());
        EXPECT_EQ(decoded, want.convertToFormat(decoded.format()));
    }
}

// The frame that first draws the picture takes what was decoded ahead for it and draws exactly
// what it would have decoded itself; what was decoded for another size is dropped unused.
TEST(DecodeAhead, TheFirstFrameTakesItAndNoneIsLeftBehind) {
    static const QByteArray png = halves_png(64, 40, 255);
    const auto image = Image::from_encoded(as_bytes(png));
    const auto frame = [&](App& app) {
        Harness h(app,
                  [&](Window&, App&) -> AnyElement {
                      return div().size_full().child(img(image).size_full().fit_cover());
                  },
                  {32, 16});
        return h.render();
    };
    App plain;
    const QImage want = frame(plain);
    const FittedImage drawn = fit_image({64, 40}, {{0, 0}, {32, 16}}, ObjectFit::Cover, 1);

    struct Case {
        const char* what;
        Size box;
        int taken;
    };
    for (const Case& c : {Case{"the size drawn", {32, 16}, 1}, Case{"another size", {16, 16}, 0}}) {
        SCOPED_TRACE(c.what);
        App app;
        app.decode_ahead(image, c.box, ObjectFit::Cover);
        EXPECT_EQ(frame(app), want);
        EXPECT_EQ(app.decoded_ahead_taken(), c.taken);
        EXPECT_FALSE(app.take_decoded_ahead(*image, drawn.source, drawn.size));
        const FittedImage ahead = fit_image({64, 40}, {{0, 0}, c.box}, ObjectFit::Cover, 1);
        EXPECT_FALSE(app.take_decoded_ahead(*image, ahead.source, ahead.size));
    }
    // An app that ends before drawing it waits for the decoding instead of leaving it running.
    App gone;
    gone.decode_ahead(image, {32, 16}, ObjectFit::Cover);
}

}  // namespace
}  // namespace kit
