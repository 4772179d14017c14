// The floor of the start-up benchmark: a bare Qt window of the launcher's size that paints one
// colour, started and watched the same way as the launcher. With --animate it is the peer of
// the CPU figures instead: titled "minimal animated", it sweeps a 120 × 4 px bar through a
// 320 px track at its centre for as long as it runs, with Qt's own animation timer, repainting
// only the track.
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QVariantAnimation>
#include <cstring>

namespace {

const QColor background(14, 17, 23);

class Plain final : public QRasterWindow {
public:
    void set_bar(double at) {
        bar_ = at;
        update(track());
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), background);
        if (bar_ < 0) return;
        const QRect t = track();
        p.fillRect(QRectF(t.left() + bar_ * (t.width() - 120), t.top(), 120, t.height()),
                   QColor(236, 238, 242));
    }

private:
    QRect track() const { return QRect(width() / 2 - 160, height() / 2 + 40, 320, 4); }
    double bar_ = -1;  // where the bar is along its track, 0 to 1; none without --animate
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool animate = argc > 1 && std::strcmp(argv[1], "--animate") == 0;
    Plain window;
    window.setTitle(animate ? "minimal animated" : "minimal");
    window.resize(960, 600);
    QVariantAnimation sweep;
    if (animate) {
        sweep.setStartValue(0.0);
        sweep.setEndValue(1.0);
        sweep.setDuration(1600);
        sweep.setEasingCurve(QEasingCurve::InOutSine);
        sweep.setLoopCount(-1);
        QObject::connect(&sweep, &QVariantAnimation::valueChanged,
                         [&window](const QVariant& v) { window.set_bar(v.toDouble()); });
        sweep.start();
    }
    window.show();
    return QGuiApplication::exec();
}
