// vorn-assetgen <folder>: writes dorvs.png, game-icon.png, wordmark.png and backdrop.png there.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "pictures.h"
#include "png_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn-assetgen <assets folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string folder = std::string(argv[1]) + '/';
    struct Picture {
        const char* name;
        QImage image;
    };
    const Picture pictures[] = {
        {"dorvs.png", assetgen::draw_sprite_sheet()},
        {"game-icon.png", assetgen::draw_game_icon()},
        {"wordmark.png", assetgen::draw_wordmark()},
        {"backdrop.png", assetgen::draw_backdrop()},
    };
    for (const auto& picture : pictures) {
        if (const std::string error = assetgen::write_png(picture.image, folder + picture.name);
            !error.empty()) {
            std::fprintf(stderr, "vorn-assetgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
