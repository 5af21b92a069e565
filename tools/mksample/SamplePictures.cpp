/*
 * Draws the JPEG pictures of a sample plant with QPainter and lays out two HTML pages as PDF
 * manuals. WritePictures gives each picture a plain canvas, lets small shape helpers paint on it
 * and saves it. One error text is shared by all these steps, and once it is set no further picture
 * is drawn or saved. The helpers leave their pen, brush or font set on the painter, so the order
 * of the drawing calls matters. WriteManual works independently and also stops at its first
 * failure.
 */
#include "tools/mksample/SamplePictures.h"

#include "platform/files/Files.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>

namespace vt::sample {

namespace {

// Suelo also serves as an eraser: the door, the bushing's bore and the cover's holes are painted
// in it over what is already there. Changing how a canvas is filled means changing those places
// too.
const QColor Suelo(236, 238, 232), Muro(96, 104, 112), Zona(214, 226, 238), Maquina(150, 160, 172), Acento(40, 110, 170);

QImage lienzo(int w = 1200, int h = 750)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage made from a size and format has undefined pixels, so the fill is needed even for a
    // picture on which nothing is drawn.
    image.fill(Suelo);
    return image;
}

void titulo(QPainter& p, const QString& texto, const QRect& r, int puntos = 26)
{
    // The size is set in pixels, so the title keeps its proportion to the picture whatever the
    // resolution of the machine that runs this. The bold font and the pen stay on the painter
    // afterwards.
    QFont f = p.font();
    f.setPixelSize(puntos);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Muro);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, texto);
}

// A floor plan: the outer walls, a door and a title.
void planta(QPainter& p, const QImage& img, const QString& nombre)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Muro, 10));
    p.setBrush(Qt::NoBrush);
    p.drawRect(15, 15, img.width() - 30, img.height() - 30);
    // The door is a gap painted over the bottom wall, so it must follow the rectangle. At 1200 x
    // 750 it runs from x 550 to 650 at y 735, and its pen is 12 wide against the wall's 10 so that
    // no edge of the wall shows.
    p.setPen(QPen(Suelo, 12));
    p.drawLine(img.width() / 2 - 50, img.height() - 15, img.width() / 2 + 50, img.height() - 15);
    titulo(p, nombre, QRect(40, 30, img.width() - 80, 40));
}

// A zone of the floor under a label at (x %, y %): the label stands at its
// top-left corner.
void zona(QPainter& p, const QImage& img, double x, double y, double w, double h)
{
    // Starts 20 pixels above and to the left of the label's point. On a 1200 x 750 picture, x 20
    // and y 30 give the point (240, 225) and a zone that begins at (220, 205).
    const QRectF r(img.width() * x / 100 - 20, img.height() * y / 100 - 20, img.width() * w / 100, img.height() * h / 100);
    p.setPen(QPen(Muro.lighter(150), 3, Qt::DashLine));
    p.setBrush(Zona);
    p.drawRoundedRect(r, 12, 12);
}

// A lathe seen from above: bed, headstock, chuck, tailstock.
void torno(QPainter& p, const QPointF& o, double s)
{
    // `o` is the top-left corner and `s` scales a drawing 260 units wide that reaches 120 units
    // down. At 2.8 from (200, 170) it ends at about (928, 506), inside the walls.
    p.setPen(QPen(Muro, 2));
    p.setBrush(Maquina);
    p.drawRect(QRectF(o.x(), o.y() + 40 * s, 260 * s, 50 * s));
    p.setBrush(Maquina.darker(120));
    p.drawRect(QRectF(o.x(), o.y() + 10 * s, 70 * s, 110 * s));
    p.setBrush(Acento);
    p.drawEllipse(QRectF(o.x() + 70 * s, o.y() + 45 * s, 30 * s, 40 * s));
    p.setBrush(Maquina.lighter(115));
    p.drawRect(QRectF(o.x() + 200 * s, o.y() + 25 * s, 50 * s, 80 * s));
}

// A press: frame, ram and table.
void prensa(QPainter& p, const QPointF& o, double s)
{
    // The drawing is 200 by 220 units from its top-left corner `o`. The crossbeam comes after the
    // uprights, and the table last, so that each covers the outlines behind it.
    p.setPen(QPen(Muro, 2));
    p.setBrush(Maquina);
    p.drawRect(QRectF(o.x(), o.y(), 40 * s, 220 * s));
    p.drawRect(QRectF(o.x() + 160 * s, o.y(), 40 * s, 220 * s));
    p.drawRect(QRectF(o.x(), o.y(), 200 * s, 40 * s));
    p.setBrush(Acento);
    p.drawRect(QRectF(o.x() + 60 * s, o.y() + 40 * s, 80 * s, 60 * s));
    p.setBrush(Maquina.darker(120));
    p.drawRect(QRectF(o.x() + 20 * s, o.y() + 160 * s, 160 * s, 30 * s));
}

// A turned shaft in side view, with its dimension lines.
void eje(QPainter& p, const QImage& img, bool buje)
{
    const double w = img.width(), h = img.height();
    p.setPen(QPen(Muro, 3));
    p.setBrush(QColor(190, 196, 204));
    if (buje) {
        p.drawRect(QRectF(w * 0.30, h * 0.30, w * 0.40, h * 0.40));
        p.setBrush(Suelo);
        // The bore: a band of floor colour across the body, from 42 to 58 % of the height, which
        // makes the bushing look cut lengthwise.
        p.drawRect(QRectF(w * 0.30, h * 0.42, w * 0.40, h * 0.16));
    } else {
        p.drawRect(QRectF(w * 0.12, h * 0.40, w * 0.18, h * 0.20));
        p.drawRect(QRectF(w * 0.30, h * 0.33, w * 0.45, h * 0.34));
        p.drawRect(QRectF(w * 0.75, h * 0.40, w * 0.13, h * 0.20));
    }
    p.setPen(QPen(Acento, 2));
    // The horizontal line spans the whole shaft, 12 to 88 % of the width, and the vertical one its
    // thickest section, 33 to 67 % of the height. They have to move with the rectangles above.
    p.drawLine(QPointF(w * 0.12, h * 0.80), QPointF(w * 0.88, h * 0.80));
    p.drawLine(QPointF(w * 0.92, h * 0.33), QPointF(w * 0.92, h * 0.67));
}

// A pressed cover: a rounded plate with holes.
void tapa(QPainter& p, const QImage& img)
{
    const double w = img.width(), h = img.height();
    p.setPen(QPen(Muro, 3));
    p.setBrush(QColor(200, 204, 196));
    p.drawRoundedRect(QRectF(w * 0.25, h * 0.20, w * 0.50, h * 0.60), 40, 40);
    p.setBrush(Suelo);
    for (const QPointF c : {QPointF(0.32, 0.30), QPointF(0.68, 0.30), QPointF(0.32, 0.70), QPointF(0.68, 0.70)})
        p.drawEllipse(QPointF(w * c.x(), h * c.y()), 14, 14);
}

QString guarda(const QImage& img, const QString& path)
{
    // The format is given explicitly, so the file is a JPEG whatever the case of its extension.
    // QImage::save creates no folders: the target folder has to exist beforehand.
    return img.save(path, "JPG", 90) ? QString() : path + QStringLiteral(": cannot write the picture");
}

} // namespace

Lugar LugarCaracteristica(const QString& c)
{
    static const Lugar lugares[] = {{"DIAM", 40, 18}, {"LONG", 45, 84}, {"RUGOS", 70, 24}, {"ACABADO", 14, 24},
                                    {"RAYAS", 28, 12}, {"GOLPES", 62, 12}, {"COLOR", 28, 84}, {"DEFECTO", 62, 84}};
    for (const Lugar& l : lugares)
        if (c == QLatin1String(l.clave))
            return l;
    // An unknown key gets the top-left corner instead of an error. The characteristics that
    // fillMorvel adds are not in the table, so their labels all get (5, 5).
    return {"", 5, 5};
}

QString WritePictures(const QString& images, const QString& omx)
{
    QString error;
    const auto escribe = [&](const QString& nombre, const std::function<void(QPainter&, QImage&)>& dibuja, int w = 1200,
                             int h = 750) {
        // After the first failure the remaining calls do nothing, so `error` keeps the first
        // message. Pictures written before it stay on disk.
        if (!error.isEmpty())
            return;
        QImage img = lienzo(w, h);
        {
            // The inner block ends the painter before guarda saves the image.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            dibuja(p, img);
        }
        error = guarda(img, files::joinPath(images, nombre));
    };
    escribe(QStringLiteral("Blank.jpg"), [](QPainter&, QImage&) {});
    escribe(QStringLiteral("Recepcion.JPG"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("Recepción · Reception"));
        p.setPen(QPen(Muro, 3));
        p.setBrush(QColor(180, 150, 120));
        p.drawRoundedRect(QRect(420, 420, 360, 90), 20, 20);
        p.setBrush(Zona);
        p.drawRect(QRect(120, 150, 220, 140));
        p.drawRect(QRect(860, 150, 220, 140));
        titulo(p, QStringLiteral("Elija su usuario · Choose your user"), QRect(400, 330, 500, 40), 22);
    });
    // The plant: the two lines where the users' station labels stand.
    escribe(QStringLiteral("Planta.JPG"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("Planta · Plant"));
        // The zones start at 20 and 55 % across and 30 % down, the same positions that fill()
        // stores in EXU for the users' stations. Change both together.
        zona(p, img, 20, 30, 30, 55);
        zona(p, img, 55, 30, 35, 55);
        torno(p, QPointF(260, 400), 0.6);
        prensa(p, QPointF(760, 380), 0.8);
    });
    escribe(QStringLiteral("Estacion_E1.jpg"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("E1 · Línea de mecanizado · Machining line"));
        torno(p, QPointF(220, 370), 1.0);
        torno(p, QPointF(640, 370), 1.0);
    });
    escribe(QStringLiteral("Estacion_E2.jpg"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("E2 · Línea de ensamble · Assembly line"));
        prensa(p, QPointF(220, 330), 1.2);
        p.setBrush(Maquina.lighter(120));
        p.drawRect(QRect(600, 420, 480, 60));
    });
    escribe(QStringLiteral("Maquina_TORNO1.jpg"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("TORNO1"));
        torno(p, QPointF(200, 170), 2.8);
    });
    escribe(QStringLiteral("Maquina_TORNO2.jpg"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("TORNO2"));
        torno(p, QPointF(200, 170), 2.8);
    });
    escribe(QStringLiteral("Maquina_PRENSA1.jpg"), [](QPainter& p, QImage& img) {
        planta(p, img, QStringLiteral("PRENSA1"));
        prensa(p, QPointF(420, 150), 2.4);
    });
    escribe(QStringLiteral("Producto_EJE.jpg"), [](QPainter& p, QImage& img) { eje(p, img, false); });
    escribe(QStringLiteral("Producto_BUJE.jpg"), [](QPainter& p, QImage& img) { eje(p, img, true); });
    escribe(QStringLiteral("Producto_TAPA.jpg"), [](QPainter& p, QImage& img) { tapa(p, img); });
    // A person's bust for users without their own photo.
    escribe(QStringLiteral("User.jpg"),
            [](QPainter& p, QImage& img) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(120, 140, 170));
                p.drawEllipse(QRectF(img.width() * 0.3, img.height() * 0.12, img.width() * 0.4, img.width() * 0.4));
                // At 240 x 300 the shoulders run from y 165 to 315, past the lower edge, which
                // cuts off the bottom rounded corners. The head uses the width for both of its
                // sizes and so stays a circle.
                p.drawRoundedRect(QRectF(img.width() * 0.12, img.height() * 0.55, img.width() * 0.76, img.height() * 0.5), 40, 40);
            },
            240, 300);
    // The covers, one per language number the installation ships.
    for (int idioma : {1, 2}) {
        if (!error.isEmpty())
            break;
        QImage img = lienzo(640, 360);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillRect(img.rect(), QColor(24, 52, 86));
            // A control chart: centre line, limits and a run of points.
            p.setPen(QPen(QColor(120, 200, 120), 2));
            p.drawLine(60, 250, 580, 250);
            p.setPen(QPen(QColor(230, 120, 100), 2, Qt::DashLine));
            p.drawLine(60, 190, 580, 190);
            p.drawLine(60, 310, 580, 310);
            QPainterPath run;
            const int ys[] = {255, 238, 262, 246, 230, 268, 252, 240, 258, 244, 236, 250};
            // The points are 47 pixels apart, from x 60 to 577, just inside the lines that end at
            // 580. The count 12 must match `ys`, whose values stay between the limits at 190 and
            // 310.
            for (int i = 0; i < 12; ++i)
                i == 0 ? run.moveTo(60 + i * 47, ys[i]) : run.lineTo(60 + i * 47, ys[i]);
            p.setPen(QPen(Qt::white, 3));
            p.setBrush(Qt::NoBrush);
            p.drawPath(run);
            QFont f = p.font();
            f.setPixelSize(54);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 40, 640, 70), Qt::AlignCenter, QStringLiteral("Veltrano SPC"));
            f.setPixelSize(20);
            f.setBold(false);
            // The painter keeps its own copy of the font, so changes to `f` count only once it is
            // set again.
            p.setFont(f);
            p.drawText(QRect(0, 110, 640, 40), Qt::AlignCenter,
                       idioma == 1 ? QStringLiteral("Control estadístico del proceso") : QStringLiteral("Statistical process control"));
        }
        // Gives CARATULA1.JPG and CARATULA2.JPG. Adding to the character '0' works for one-digit
        // language numbers only.
        error = guarda(img, files::joinPath(omx, QStringLiteral("CARATULA") + QChar(u'0' + idioma) + QStringLiteral(".JPG")));
    }
    return error;
}

QString WriteManual(const QString& folder)
{
    const struct {
        const char* archivo;
        const char* pagina;
    } manuales[] = {{"Manual_Veltrano_ES.pdf", "manual_es.html"}, {"Manual_Veltrano_EN.pdf", "manual_en.html"}};
    for (const auto& m : manuales) {
        QFile page(QString::fromLatin1(VT_MANUAL_DIR) + QLatin1Char('/') + QString::fromLatin1(m.pagina));
        if (!page.open(QIODevice::ReadOnly))
            return page.fileName() + QStringLiteral(": ") + page.errorString();
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(page.readAll()));
        const QString path = files::joinPath(folder, QString::fromLatin1(m.archivo));
        QPdfWriter pdf(path);
        pdf.setTitle(QStringLiteral("Veltrano SPC"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Page size and resolution must be set before the next line reads the width and height,
        // which are in device units and depend on both.
        pdf.setResolution(96);
        doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
        QPainter p(&pdf);
        // The PDF file is opened when painting begins, so a path that cannot be written shows up
        // here as an inactive painter. `p` is declared after `pdf` and is therefore destroyed
        // first, which ends the painting while the writer still exists.
        if (!p.isActive())
            return path + QStringLiteral(": cannot write the manual");
        doc.drawContents(&p);
    }
    return QString();
}

} // namespace vt::sample
