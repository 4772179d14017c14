// PNG decoding to 8-bit RGBA: every colour type and depth, interlacing, broken files and the
// memory limit.
#include "kit/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kLimit = 512u << 20;

// A PNG written by libpng from rows in the file's own sample layout.
struct PngSpec {
    int width = 0, height = 0;
    int color_type = PNG_COLOR_TYPE_RGBA;
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha;
    std::optional<png_color_16> transparent;
    Bytes rows;
};

void append(png_structp png, png_bytep data, std::size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes encode(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.palette_alpha.empty())
        png_set_tRNS(png, info, s.palette_alpha.data(), static_cast<int>(s.palette_alpha.size()),
                     nullptr);
    if (s.transparent) png_set_tRNS(png, info, nullptr, 0, &*s.transparent);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    const std::size_t stride = s.rows.size() / static_cast<std::size_t>(s.height);
    for (int p = 0; p < passes; ++p)
        for (int y = 0; y < s.height; ++y)
            png_write_row(png, s.rows.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8 × 8 RGBA picture with a different value in every channel of every pixel.
Bytes pattern_rgba(int w, int h) {
    Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {std::uint8_t(x * 30), std::uint8_t(y * 30), std::uint8_t(x * y),
                                 std::uint8_t(127 + x - y)});
    return px;
}

struct DecodeCase {
    const char* name;
    PngSpec spec;
    Bytes expect;  // RGBA
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<DecodeCase> decode_cases() {
    std::vector<DecodeCase> all;
    all.push_back({"rgba8_kept_exactly",
                   {8, 8, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, {}, pattern_rgba(8, 8)},
                   pattern_rgba(8, 8)});
    all.push_back({"rgba8_adam7",
                   {8, 8, PNG_COLOR_TYPE_RGBA, 8, true, {}, {}, {}, pattern_rgba(8, 8)},
                   pattern_rgba(8, 8)});
    all.push_back({"rgb8_opaque",
                   {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}, {10, 20, 30, 40, 50, 60}},
                   {10, 20, 30, 255, 40, 50, 60, 255}});
    all.push_back({"rgb16_scaled",
                   {2,
                    1,
                    PNG_COLOR_TYPE_RGB,
                    16,
                    false,
                    {},
                    {},
                    {},
                    {0xff, 0xff, 0, 0, 0x80, 0x80, 0x12, 0x34, 0, 0, 0xff, 0xff}},
                   {255, 0, 128, 255, 18, 0, 255, 255}});
    all.push_back({"rgba16_scaled",
                   {1,
                    1,
                    PNG_COLOR_TYPE_RGBA,
                    16,
                    false,
                    {},
                    {},
                    {},
                    {0xff, 0xff, 0, 0, 0x80, 0x80, 0x7f, 0x7f}},
                   {255, 0, 128, 127}});
    all.push_back({"grey1",
                   {4, 1, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}, {0b10100000}},
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}});
    all.push_back(
        {"grey8_with_transparent_value",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, png_color_16{0, 0, 0, 0, 7}, {7, 9}},
         {7, 7, 7, 0, 9, 9, 9, 255}});
    all.push_back({"grey_alpha8",
                   {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {}, {90, 128}},
                   {90, 90, 90, 128}});
    all.push_back({"palette_with_alpha",
                   {3,
                    1,
                    PNG_COLOR_TYPE_PALETTE,
                    8,
                    false,
                    {{255, 0, 0}, {0, 255, 0}, {1, 2, 3}},
                    {0, 127},
                    {},
                    {0, 1, 2}},
                   {255, 0, 0, 0, 0, 255, 0, 127, 1, 2, 3, 255}});
    all.push_back(
        {"palette2",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {{9, 8, 7}, {6, 5, 4}}, {}, {}, {0b01000100}},
         {6, 5, 4, 255, 9, 8, 7, 255, 6, 5, 4, 255}});
    return all;
}

class PngColourTypes : public testing::TestWithParam<DecodeCase> {};

TEST_P(PngColourTypes, GivePlainRgba8) {
    const DecodeCase& c = GetParam();
    const Bytes file = encode(c.spec);
    ASSERT_FALSE(file.empty());
    Result<RgbaImage> image = decode_png_rgba8(file, kLimit);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, c.spec.width);
    EXPECT_EQ(image->height, c.spec.height);
    EXPECT_EQ(image->pixels, c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngColourTypes, testing::ValuesIn(decode_cases()),
                         [](const testing::TestParamInfo<DecodeCase>& i) {
                             return std::string(i.param.name);
                         });

// Rewrites the IHDR's size and its checksum.
Bytes with_declared_size(Bytes file, std::uint32_t w, std::uint32_t h) {
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    put(29, static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17)));
    return file;
}

TEST(PngDecode, BrokenFilesAreErrors) {
    const Bytes good =
        encode({8, 8, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, {}, pattern_rgba(8, 8)});
    Bytes bad_crc = good;
    bad_crc[30] ^= 1;
    Bytes bad_data = good;
    bad_data[good.size() - 20] ^= 0x55;  // inside the compressed pixels
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
        {"cut in the pixels", Bytes(good.begin(), good.end() - 30)},
        {"header checksum", bad_crc},
        {"pixel data", bad_data},
        {"zero width", with_declared_size(good, 0, 8)},
    };
    for (const auto& [name, bytes] : cases) {
        Result<RgbaImage> r = decode_png_rgba8(bytes, kLimit);
        ASSERT_FALSE(r) << name;
        EXPECT_FALSE(r.error().message.empty()) << name;
    }
}

TEST(PngDecode, TheMemoryLimitIsCheckedBeforeThePixels) {
    const Bytes small =
        encode({64, 64, PNG_COLOR_TYPE_RGBA, 8, false, {}, {}, {}, pattern_rgba(64, 64)});
    ASSERT_TRUE(decode_png_rgba8(small, kLimit));
    // 64 × 64 × 4 = 16 KiB of pixels alone.
    Result<RgbaImage> tight = decode_png_rgba8(small, 16 * 1024);
    ASSERT_FALSE(tight);
    EXPECT_NE(tight.error().message.find("limit"), std::string::npos) << tight.error().message;
    EXPECT_FALSE(decode_png_rgba8(small, 100)) << "less than the decoder itself needs";

    // A header claiming 100,000 × 100,000 (40 GB of pixels) over a few bytes of data fails at
    // once, allocating nothing of that size.
    const auto start = std::chrono::steady_clock::now();
    Result<RgbaImage> huge = decode_png_rgba8(with_declared_size(small, 100000, 100000), kLimit);
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().message.find("limit"), std::string::npos) << huge.error().message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // Within the limit, only the sides' product matters: 9000 × 1 is fine though wider than
    // the data, and fails as a broken file, not as too large.
    Result<RgbaImage> wide = decode_png_rgba8(with_declared_size(small, 9000, 1), kLimit);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().message.find("limit"), std::string::npos) << wide.error().message;
}

}  // namespace
}  // namespace kit
