// Tile pictures.
#include "drift/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "drift/paint.h"
#include "drift/placement.h"

namespace vorn {

QImage draw_tile_picture(const Tile& tile, float picture_px, float weight) {
    // The tile spans 16 sheet pixels and the overlap; one pixel more on each side leaves room
    // for the antialiased edge, and keeps the border transparent for smooth sampling.
    const int side = int(std::ceil((16 + 2 * drift_run_overlap) * picture_px)) + 2;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.scale(picture_px, picture_px);
    for (const RunColour& colour : tile) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const DriftRun& run : colour.runs) {
            const DriftRect r = drift_run_rect(run);
            path.addRect(QRectF(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0));
        }
        const kit::Rgba c = kit::to_rgba(drift_fogged(colour.rgb, weight));
        painter.fillPath(path, QColor::fromRgbF(c.r, c.g, c.b, 1));
    }
    return picture;
}

const QImage& DriftPictures::get(int layer_index, const std::vector<DriftSprite>& sprites,
                                 std::uint32_t sprite, bool blink, float picture_px,
                                 float picture_dpr) {
    Layer& layer = layers_[layer_index];
    if (layer.picture_px != picture_px || layer.picture_dpr != picture_dpr ||
        layer.pictures.size() != 2 * sprites.size()) {
        layer.picture_px = picture_px;
        layer.picture_dpr = picture_dpr;
        layer.pictures.assign(2 * sprites.size(), QImage());
    }
    QImage& picture = layer.pictures[2 * sprite + (blink ? 1 : 0)];
    if (picture.isNull()) {
        const DriftSprite& s = sprites[sprite];
        picture = draw_tile_picture(blink ? s.blink : s.normal, picture_px,
                                    drift_layers[std::size_t(layer_index)].weight);
        picture.setDevicePixelRatio(picture_dpr);
    }
    return picture;
}

}  // namespace vorn
