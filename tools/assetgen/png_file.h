// Writing a picture as a PNG file laid out to decode fast.
#pragma once

#include <QImage>
#include <string>

namespace assetgen {

// Writes `image` to `path` as 8-bit RGB, or RGBA when it has an alpha channel, at zlib's highest
// level and with no row filter. Returns an empty string or what went wrong.
std::string write_png(const QImage& image, const std::string& path);

}  // namespace assetgen
