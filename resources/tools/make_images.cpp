// Draws the application's images into the resources folder. The PNGs are
// committed; run this again only to change a drawing:
//
//   g++ -std=c++20 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images ..
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Output folder shared by save and main. main sets it before the first save, so every image lands
// in the folder given as the first argument, or in the current folder when none is given.
QString g_dir;

// Asks for a font family by name at an exact pixel size, so text scales with the image pixels
// rather than the screen's resolution. If that family is not installed, Qt picks a substitute, so
// labels can come out differently on another machine.
QFont font(int pixels, bool bold = false)
{
    QFont f("WenQuanYi Micro Hei");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Renders one image. draw gets a painter on a transparent w by h ARGB canvas with antialiasing on,
// and the result is written as PNG under g_dir. A failed write is only reported on stderr; main
// carries on and still returns 0.
void save(const char* name, int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so this fill is what makes every pixel the drawing
    // leaves alone come out see-through, such as the area outside the rounded tab corners.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    // The painter must be ended before the image is saved, so that all its drawing is finished in
    // the image.
    p.end();
    const QString path = g_dir + "/" + name;
    if (!image.save(path, "PNG"))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s %dx%d\n", name, w, h);
}

// A tab of the strips at the top of the tab pages.
void tab(QPainter& p, bool selected)
{
    // The 0.5 offsets put the 1-pixel border on pixel centres so it stays sharp. The shape is 40
    // tall but the image only 38, and the clip below cuts it at 38, so only the top corners show
    // as rounded and the bottom border falls outside.
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 95, 40), 7, 7);
    QLinearGradient g(0, 0, 0, 38);
    if (selected) {
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(255, 236, 214));
    } else {
        g.setColorAt(0, QColor(236, 238, 242));
        g.setColorAt(1, QColor(200, 205, 214));
    }
    p.setClipRect(QRectF(0, 0, 96, 38));
    p.fillPath(path, g);
    p.setPen(QPen(selected ? QColor(235, 120, 30) : QColor(150, 155, 165), 1));
    p.drawPath(path);
    // The selected tab also gets a 4-pixel orange band along its bottom edge, from y 34 to 38,
    // painted over the border.
    if (selected)
        p.fillRect(QRectF(0, 34, 96, 4), QColor(235, 120, 30));
}

// Draws a 90 by 32 button. selected swaps the grey gradient for orange and dark ink for white; up
// only decides which way the triangle points.
void directionButton(QPainter& p, const QString& text, bool up, bool selected)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, 88, 30), 8, 8);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, selected ? QColor(255, 150, 60) : QColor(245, 245, 245));
    g.setColorAt(1, selected ? QColor(225, 95, 20) : QColor(205, 208, 214));
    p.fillPath(path, g);
    p.setPen(QPen(selected ? QColor(180, 70, 10) : QColor(140, 140, 150), 1));
    p.drawPath(path);
    const QColor ink = selected ? Qt::white : QColor(60, 60, 70);
    // A small triangle pointing the way of travel, then the word.
    QPolygonF arrow;
    // Both triangles span x 14 to 22 and y 11 to 21. Only the apex moves: to y 11 for up, to y 21
    // for down.
    if (up)
        arrow << QPointF(14, 21) << QPointF(22, 21) << QPointF(18, 11);
    else
        arrow << QPointF(14, 11) << QPointF(22, 11) << QPointF(18, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(arrow);
    p.setPen(ink);
    p.setFont(font(15, true));
    // The word is centred in the box from x 26 to 86, to the right of the triangle, so the two
    // never overlap.
    p.drawText(QRectF(26, 0, 60, 32), Qt::AlignCenter, text);
}

// Draws a 48-pixel disc centred at (28, 28) in the 56-pixel images. The gradient's centre sits up
// and to the left, at (22, 18), so the disc looks lit from that side. glyph then gets a thick,
// round-capped white pen and no brush; glyphs that want a fill or another pen set their own, as
// the star and handset do.
void roundIcon(QPainter& p, QColor color, const std::function<void(QPainter&)>& glyph)
{
    QRadialGradient g(QPointF(22, 18), 34);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color);
    p.setPen(QPen(color.darker(140), 1.5));
    p.setBrush(g);
    p.drawEllipse(QRectF(4, 4, 48, 48));
    QPen white(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    glyph(p);
}

// Every part is scaled to r, so one drawing serves both the 18 by 16 map marker and the 28 by 22
// bus in carIcon. The body spans 12% to 78% of the height, and the wheels are centred at 80% with
// radius 13%, so they hang below the body.
void bus(QPainter& p, QRectF r, QColor body)
{
    // A bus seen from the side: body, windows, wheels.
    const double w = r.width();
    const double h = r.height();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(r.x(), r.y() + h * 0.12, w, h * 0.66), h * 0.12, h * 0.12);
    // The outline is a twentieth of the width but at least one pixel: 18 wide gives 0.9, raised to
    // 1; 28 wide gives 1.4.
    p.setPen(QPen(body.darker(150), std::max(1.0, w / 20)));
    p.setBrush(body);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 240, 255));
    const int windows = 3;
    // Three windows share 80% of the width, starting 8% in. At w 18 each slot is 4.8 wide, and
    // each window is 3.84 wide with 0.48 of margin on either side.
    const double ww = (w * 0.8) / windows;
    for (int i = 0; i < windows; ++i)
        p.drawRect(QRectF(r.x() + w * 0.08 + i * ww + ww * 0.1, r.y() + h * 0.22, ww * 0.8, h * 0.24));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(r.x() + w * 0.25, r.y() + h * 0.8), h * 0.13, h * 0.13);
    p.drawEllipse(QPointF(r.x() + w * 0.75, r.y() + h * 0.8), h * 0.13, h * 0.13);
}

// Draws a 64 by 50 dark cell with a 1-pixel divider at x 63.5, so buttons placed side by side are
// separated. glyph draws with a white 2.4 pen in the upper part, and the label is centred in the
// band from y 32 to 48.
void bottomButton(QPainter& p, const QString& label, const std::function<void(QPainter&)>& glyph)
{
    QLinearGradient g(0, 0, 0, 50);
    g.setColorAt(0, QColor(70, 74, 84));
    g.setColorAt(1, QColor(30, 32, 38));
    p.fillRect(QRectF(0, 0, 64, 50), g);
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.drawLine(QPointF(63.5, 0), QPointF(63.5, 50));
    p.setPen(QPen(QColor(255, 255, 255), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p);
    p.setPen(Qt::white);
    p.setFont(font(12, true));
    p.drawText(QRectF(0, 32, 64, 16), Qt::AlignCenter, label);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // A missing argument falls back to ".". mkpath also creates any missing parent folders. Its
    // result is not checked, so a failure shows up only as "cannot write" lines from save.
    g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QDir().mkpath(g_dir);

    save("title_normal.png", 96, 38, [](QPainter& p) { tab(p, false); });
    save("title_click.png", 96, 38, [](QPainter& p) { tab(p, true); });

    save("button_normal1.png", 320, 38, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 38);
        g.setColorAt(0, QColor(255, 250, 240));
        g.setColorAt(1, QColor(240, 222, 196));
        QPainterPath path;
        // Inset by 4.5 and 2.5 inside the 320 by 38 image, leaving a margin around the rounded
        // shape; the half pixel keeps the border sharp.
        path.addRoundedRect(QRectF(4.5, 2.5, 311, 33), 8, 8);
        p.fillPath(path, g);
        p.setPen(QPen(QColor(200, 160, 110), 1));
        p.drawPath(path);
    });

    // The shaft reaches down to y 36 and the head's base is at y 32, so the two overlap with no
    // gap. The tip at y 53 stays inside the 55-pixel height.
    save("table_arrow.png", 26, 55, [](QPainter& p) {
        // A grey arrow pointing down: the list may be pulled.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 124, 132));
        p.drawRoundedRect(QRectF(9, 2, 8, 34), 3, 3);
        QPolygonF head;
        head << QPointF(1, 32) << QPointF(25, 32) << QPointF(13, 53);
        p.drawPolygon(head);
    });

    save("up_normal.png", 90, 32, [](QPainter& p) { directionButton(p, "上行", true, false); });
    save("up_click.png", 90, 32, [](QPainter& p) { directionButton(p, "上行", true, true); });
    save("down_normal.png", 90, 32, [](QPainter& p) { directionButton(p, "下行", false, false); });
    save("down_click.png", 90, 32, [](QPainter& p) { directionButton(p, "下行", false, true); });

    // The same bus drawing as carIcon, in blue and small enough for a 20-pixel marker.
    save("location_bus.png", 20, 20, [](QPainter& p) { bus(p, QRectF(1, 2, 18, 16), QColor(30, 120, 220)); });
    save("location_pepole.png", 20, 20, [](QPainter& p) {
        // The rider: a red figure.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QPointF(10, 4.5), 3.5, 3.5);
        QPainterPath body;
        body.addRoundedRect(QRectF(5.5, 8.5, 9, 7), 3, 3);
        p.drawPath(body);
        p.drawRect(QRectF(6.5, 14, 2.8, 5.5));
        p.drawRect(QRectF(10.7, 14, 2.8, 5.5));
    });

    // The bus body is white here, so body.darker(150) gives it a grey outline against the green
    // square.
    save("carIcon.png", 40, 40, [](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, 38, 38), 8, 8);
        p.fillPath(path, QColor(40, 140, 70));
        bus(p, QRectF(6, 9, 28, 22), QColor(255, 255, 255));
    });

    save("searchIcon.png", 40, 40, [](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, 38, 38), 8, 8);
        p.fillPath(path, QColor(255, 255, 255, 230));
        p.setPen(QPen(QColor(160, 160, 170), 1));
        p.drawPath(path);
        p.setPen(QPen(QColor(60, 60, 70), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(17, 17), 8, 8);
        p.drawLine(QPointF(23, 23), QPointF(31, 31));
    });

    // This image and the next share the same ring of radius 8. The click version colours the ring
    // orange and adds a filled dot of radius 4.5.
    save("danxuan_press.png", 20, 20, [](QPainter& p) {
        p.setPen(QPen(QColor(120, 120, 130), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 10), 8, 8);
    });
    save("danxuan_click.png", 20, 20, [](QPainter& p) {
        p.setPen(QPen(QColor(235, 120, 30), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 10), 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 120, 30));
        p.drawEllipse(QPointF(10, 10), 4.5, 4.5);
    });

    save("nearby_arrow.png", 76, 128, [](QPainter& p) {
        // An orange pointer down to the scan button, drawn in the upper part
        // so it stays inside the nearby page as it moves.
        QLinearGradient g(0, 0, 0, 92);
        g.setColorAt(0, QColor(255, 186, 90));
        g.setColorAt(1, QColor(235, 110, 20));
        QPainterPath path;
        path.moveTo(26, 4);
        path.lineTo(50, 4);
        path.lineTo(50, 52);
        path.lineTo(70, 52);
        path.lineTo(38, 90);
        path.lineTo(6, 52);
        path.lineTo(26, 52);
        path.closeSubpath();
        p.fillPath(path, g);
        p.setPen(QPen(QColor(190, 80, 10), 2));
        p.drawPath(path);
    });

    // The lines sit on the right and bottom edges at 39.5, so tiles laid side by side form a grid
    // with a dot at the centre of each cell.
    save("script_background.png", 40, 40, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 40, 40), QColor(250, 246, 236));
        p.setPen(QPen(QColor(238, 228, 206), 1));
        p.drawLine(QPointF(0, 39.5), QPointF(40, 39.5));
        p.drawLine(QPointF(39.5, 0), QPointF(39.5, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 226, 200));
        p.drawEllipse(QPointF(20, 20), 2, 2);
    });

    save("script_bt_back.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(110, 110, 120), [](QPainter& p) {
            p.drawLine(QPointF(18, 28), QPointF(38, 28));
            p.drawPolyline(QPolygonF({ QPointF(27, 19), QPointF(18, 28), QPointF(27, 37) }));
        });
    });
    save("script_bt_email.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(40, 120, 210), [](QPainter& p) {
            p.drawRect(QRectF(16, 20, 24, 17));
            p.drawPolyline(QPolygonF({ QPointF(16, 20), QPointF(28, 30), QPointF(40, 20) }));
        });
    });
    save("script_bt_favor.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(230, 160, 20), [](QPainter& p) {
            QPolygonF star;
            // Ten points, 36 degrees apart, alternating between radius 13 and 5.5, starting
            // straight up at -90 degrees. The centre (28, 29) is one pixel below the disc's
            // centre.
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 5.5 : 13;
                const double a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(28 + r * std::cos(a), 29 + r * std::sin(a));
            }
            p.setBrush(Qt::white);
            p.drawPolygon(star);
        });
    });
    save("script_bt_map.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(40, 160, 80), [](QPainter& p) {
            QPainterPath pin;
            pin.moveTo(28, 42);
            pin.cubicTo(18, 30, 18, 25, 18, 23);
            // Starting at 180 degrees with a sweep of -180, the arc goes over the top of the
            // 20-pixel circle from (18, 23) to (38, 23). The two cubics meet at the pin's point,
            // (28, 42).
            pin.arcTo(QRectF(18, 13, 20, 20), 180, -180);
            pin.cubicTo(38, 25, 38, 30, 28, 42);
            p.drawPath(pin);
            p.drawEllipse(QPointF(28, 23), 3.5, 3.5);
        });
    });
    save("script_bt_phone.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(50, 170, 90), [](QPainter& p) {
            QPainterPath handset;
            handset.moveTo(19, 18);
            handset.cubicTo(17, 30, 26, 39, 38, 38);
            // Replaces the pen set by roundIcon with a 6-pixel one, so this single curve reads as
            // a thick handset.
            p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(handset);
        });
    });
    save("script_bt_site.png", 56, 56, [](QPainter& p) {
        roundIcon(p, QColor(70, 90, 200), [](QPainter& p) {
            p.setPen(QPen(Qt::white, 2.2));
            p.drawEllipse(QPointF(28, 28), 12, 12);
            // The 12 by 24 ellipse inside the circle and the horizontal line through its centre
            // form a globe.
            p.drawEllipse(QRectF(22, 16, 12, 24));
            p.drawLine(QPointF(16, 28), QPointF(40, 28));
        });
    });

    // The five bottom buttons of the root screen.
    save("tab_home.png", 64, 50, [](QPainter& p) {
        bottomButton(p, "首页", [](QPainter& p) {
            p.drawPolyline(QPolygonF({ QPointF(22, 17), QPointF(32, 8), QPointF(42, 17) }));
            p.drawRect(QRectF(25, 16, 14, 12));
        });
    });
    save("tab_inquire.png", 64, 50, [](QPainter& p) {
        bottomButton(p, "查询", [](QPainter& p) {
            p.drawEllipse(QPointF(30, 17), 7, 7);
            p.drawLine(QPointF(35, 22), QPointF(41, 28));
        });
    });
    save("tab_scan.png", 64, 50, [](QPainter& p) {
        bottomButton(p, "扫描", [](QPainter& p) {
            // For each corner, sx and sy point its two 5-pixel strokes inward: a corner left of x
            // 32 draws to the right, and one above y 18 draws downward. The result is four
            // brackets around the line at y 18.
            for (auto c : { QPointF(23, 8), QPointF(41, 8), QPointF(41, 28), QPointF(23, 28) }) {
                const double sx = c.x() < 32 ? 5 : -5;
                const double sy = c.y() < 18 ? 5 : -5;
                p.drawLine(c, c + QPointF(sx, 0));
                p.drawLine(c, c + QPointF(0, sy));
            }
            p.drawLine(QPointF(25, 18), QPointF(39, 18));
        });
    });
    save("tab_favorite.png", 64, 50, [](QPainter& p) {
        bottomButton(p, "收藏", [](QPainter& p) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // A smaller star than the favour icon (radii 10.5 and 4.5, centred at (32, 19)).
                // It is outlined only, because bottomButton leaves no brush set.
                const double r = i % 2 ? 4.5 : 10.5;
                const double a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(32 + r * std::cos(a), 19 + r * std::sin(a));
            }
            p.drawPolygon(star);
        });
    });
    save("tab_more.png", 64, 50, [](QPainter& p) {
        bottomButton(p, "更多", [](QPainter& p) {
            // Unlike the other glyphs, these dots need a brush so they come out filled.
            p.setBrush(Qt::white);
            for (double x : { 23.0, 32.0, 41.0 })
                p.drawEllipse(QPointF(x, 18), 2.2, 2.2);
        });
    });

    // Backgrounds of the root screen and of the inquiry forms.
    save("root_background.png", 320, 460, [](QPainter& p) {
        QLinearGradient g(0, 0, 0, 460);
        g.setColorAt(0, QColor(120, 180, 235));
        g.setColorAt(0.55, QColor(214, 234, 250));
        g.setColorAt(1, QColor(245, 248, 252));
        p.fillRect(QRectF(0, 0, 320, 460), g);
        // A skyline of the city behind the pages.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        // Ten blocks 28 wide on a 32-pixel pitch span the full 320 width. Each rises from the
        // baseline at y 410 by its height; for example, the fourth block runs from y 320 to 410.
        const double heights[] = { 40, 70, 55, 90, 45, 80, 60, 35, 75, 50 };
        for (int i = 0; i < 10; ++i)
            p.drawRect(QRectF(i * 32 + 2, 410 - heights[i], 28, heights[i]));
    });
    save("input_background.png", 310, 160, [](QPainter& p) {
        QPainterPath path;
        // Half-pixel inset and a 309 by 159 size keep the 1-pixel border just inside the 310 by
        // 160 image.
        path.addRoundedRect(QRectF(0.5, 0.5, 309, 159), 12, 12);
        p.fillPath(path, QColor(255, 255, 255, 225));
        p.setPen(QPen(QColor(190, 200, 215), 1));
        p.drawPath(path);
    });
    // Returns 0 even when some images could not be written; only stderr shows those failures.
    return 0;
}
