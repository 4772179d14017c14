// PNG to 8-bit RGBA on libpng, with every allocation of the decoder counted against the
// caller's limit. (Qt's image reader has only a process-wide allocation limit.)
#include "kit/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace kit {
namespace {

struct Budget {
    std::size_t limit = 0;
    std::size_t used = 0;
    bool refused = false;  // an allocation was over the limit
    bool take(std::uint64_t bytes) {
        if (bytes > limit - used) {
            refused = true;
            return false;
        }
        used += static_cast<std::size_t>(bytes);
        return true;
    }
};

// Each block carries its size in front, so that freeing gives the budget back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

png_voidp budget_malloc(png_structp png, png_alloc_size_t size) {
    auto* budget = static_cast<Budget*>(png_get_mem_ptr(png));
    if (size > SIZE_MAX - kHeader || !budget->take(size)) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        budget->used -= size;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
}

void budget_free(png_structp png, png_voidp ptr) {
    if (!ptr) return;
    unsigned char* block = static_cast<unsigned char*>(ptr) - kHeader;
    png_alloc_size_t size;
    std::memcpy(&size, block, sizeof size);
    static_cast<Budget*>(png_get_mem_ptr(png))->used -= size;
    std::free(block);
}

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

struct Failure {
    char message[200] = {};
};

void on_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, std::size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// libpng reports errors by longjmp back here: these two functions hold nothing that needs
// destroying, and change nothing they read after the jump.

// Reads the header and asks for 8-bit RGBA rows.
bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height,
                 int* passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0, type = 0;
    png_get_IHDR(png, info, width, height, &depth, &type, nullptr, nullptr, nullptr);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    if (depth == 16) png_set_scale_16(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(*width) * 4)
        png_error(png, "unexpected row size");
    return true;
}

// Interlaced pictures come in several passes over the same rows.
bool read_rows(png_structp png, png_uint_32 height, int passes, std::size_t stride,
               std::uint8_t* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out + y * stride, nullptr);
    return true;
}

struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Decoder() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

Error over_limit(std::size_t limit) {
    return Error{"decoding the PNG needs more memory than its limit of " + std::to_string(limit) +
                 " bytes"};
}

}  // namespace

Result<RgbaImage> decode_png_rgba8(std::span<const std::uint8_t> bytes, std::size_t memory_limit) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return Error{"not a PNG"};
    Budget budget{memory_limit};
    Failure failure;
    Source source{bytes.data(), bytes.size()};
    Decoder d;
    d.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning, &budget,
                                     budget_malloc, budget_free);
    if (!d.png) return over_limit(memory_limit);
    d.info = png_create_info_struct(d.png);
    if (!d.info) return over_limit(memory_limit);
    png_set_read_fn(d.png, &source, on_read);
    // The memory limit is the only one: no cap on the picture's sides or on one chunk's size
    // beyond what the budget allows.
    png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(d.png, memory_limit);

    png_uint_32 width = 0, height = 0;
    int passes = 1;
    if (!read_header(d.png, d.info, &width, &height, &passes)) {
        if (budget.refused) return over_limit(memory_limit);
        return Error{std::string("a broken PNG: ") + failure.message};
    }
    const std::uint64_t stride = std::uint64_t{width} * 4;
    if (!budget.take(stride * height)) return over_limit(memory_limit);
    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    try {
        image.pixels.resize(static_cast<std::size_t>(stride * height));
    } catch (const std::bad_alloc&) {
        return Error{"no memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                     " picture"};
    }
    if (!read_rows(d.png, height, passes, static_cast<std::size_t>(stride), image.pixels.data())) {
        if (budget.refused) return over_limit(memory_limit);
        return Error{std::string("a broken PNG: ") + failure.message};
    }
    return image;
}

}  // namespace kit
