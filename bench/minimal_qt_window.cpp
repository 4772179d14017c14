// The floor of the start-up benchmark: a bare Qt window of the launcher's size that paints one
// colour, started and watched the same way as the launcher.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Plain final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(14, 17, 23));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Plain window;
    window.setTitle("minimal");
    window.resize(960, 600);
    window.show();
    return QGuiApplication::exec();
}
