#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The picture box's drawing model over QPainter: a user scale (left, top,
// width, height) or device pixels, a current position, a fore and fill
// colour, fill, draw style and width, and a font. Colours are the
// original's 32-bit RGB values (red in the low byte). Nothing is
// antialiased, so a probe reads exactly the colour drawn.
//
// Any target can record the primitives asked of it, in the coordinates of
// the scale in force when asked: the record the tests read.
class QTextDocument;

namespace vt::draw {

constexpr qint32 Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
QColor ToQColor(qint32 rgb);
qint32 FromQColor(const QColor& c);

namespace fill {
constexpr int Solid = 0;
constexpr int Transparent = 1;
} // namespace fill

// DrawStyle values: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 transparent, 6 inside solid.
namespace style {
constexpr int Solid = 0;
constexpr int Dash = 1;
constexpr int Dot = 2;
constexpr int DashDot = 3;
constexpr int DashDotDot = 4;
constexpr int Transparent = 5;
constexpr int InsideSolid = 6;
} // namespace style

enum class Kind { Cls, Line, Box, FilledBox, Point, Circle, Text, Polygon, Gradient, Blend, Picture };
QString kindName(Kind k);

// One primitive as it was asked of the target.
struct Primitive {
    Kind kind = Kind::Line;
    bool pixelScale = false;   // asked while the target was in device pixels
    QList<QPointF> points;     // ends, corners or outline; text: its position
    double radius = 0;         // circles, in the scale's x units
    qint32 color = 0;          // line, outline, text, point or box colour
    qint32 fillColor = 0;      // circles and polygons; gradients: the bottom colour
    bool filled = false;
    int drawStyle = 0;
    int drawWidth = 1;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString text;
    int alpha = 255;           // blends
};

class Target {
public:
    virtual ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The device: its size in pixels and in twips.
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double twipsPerPixelX() const { return twipsX_; }
    double twipsPerPixelY() const { return twipsY_; }
    double widthTwips() const { return width_ * twipsX_; }
    double heightTwips() const { return height_ * twipsY_; }
    // True for a printer page, where no pixel can be read back.
    virtual bool isPaper() const = 0;

    // The user scale: logical (left, top) is the device's top left corner
    // and (left + width, top + height) its bottom right. Setting it leaves
    // pixel scale.
    void setScale(double left, double top, double width, double height);
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;
    // Device pixels until setUserScale() brings the user scale back; the
    // current position is converted both ways.
    void setPixelScale();
    void setUserScale();
    bool inPixelScale() const { return pixels_; }
    // The user scale's numbers, whatever is in force.
    double userLeft() const { return left_; }
    double userTop() const { return top_; }
    double userWidth() const { return sw_; }
    double userHeight() const { return sh_; }
    QPointF toDevice(double x, double y) const;
    QPointF fromDevice(double px, double py) const;
    // Logical units of the current scale per device pixel.
    double unitsPerPixelX() const;
    double unitsPerPixelY() const;

    qint32 ForeColor = 0;
    qint32 FillColor = 0;
    qint32 BackColor = Rgb(255, 255, 255);
    int FillStyle = fill::Transparent;
    int DrawStyle = style::Solid;
    int DrawWidth = 1;
    double CurrentX = 0;
    double CurrentY = 0;

    QString fontName() const { return font_.family(); }
    double fontSize() const { return font_.pointSizeF(); }
    bool fontBold() const { return font_.bold(); }
    bool fontItalic() const { return font_.italic(); }
    bool fontUnderline() const { return font_.underline(); }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);

    // Fills the device with BackColor; the position goes to the scale's origin.
    void Cls();
    // Line (x1, y1)-(x2, y2): the position ends at (x2, y2).
    void Line(double x1, double y1, double x2, double y2, qint32 color);
    // Line -(x, y): from the current position.
    void LineTo(double x, double y, qint32 color);
    // Line for each of `lineas`, in order, in one colour: the same pixels
    // and records, with one call to the painter for a plain pen (a dense
    // chart replays thousands of segments).
    void Lines(const std::vector<QLineF>& lineas, qint32 color);
    // The box form (outline) and the filled-box form, corners inclusive.
    void Box(double x1, double y1, double x2, double y2, qint32 color);
    void FilledBox(double x1, double y1, double x2, double y2, qint32 color);
    void PSet(double x, double y, qint32 color);
    // Radius in x units of the current scale, drawn round on the device;
    // filled with FillColor when FillStyle is solid.
    void Circle(double x, double y, double radius, qint32 color);
    // Writes at the current position (its top left) in ForeColor and moves
    // the position to the text's end on the same line.
    void Print(const QString& text);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text = QStringLiteral("X")) const;
    // The device pixel's colour at (x, y); -1 outside the device or on paper.
    virtual qint32 Point(double x, double y) const;

    // The closed outline filled in the colour (in place of a flood fill
    // bounded by the outline's colour), without drawing the outline itself.
    void FillPolygon(const QList<QPointF>& outline, qint32 color);
    // A box of horizontal lines `step` units apart from y1 down to y2, each
    // in colourAt(y): one fill per device row, in the colour of the row's
    // last line. y1 < y2.
    void ShadedBox(double x1, double y1, double x2, double y2, double step,
                   const std::function<qint32(double)>& colourAt);
    // The source stretched over the device rectangle at constant opacity.
    void Blend(const QImage& source, const QRect& devicePixels, int alpha);
    // PaintPicture: the picture stretched over (x, y, width, height) of the
    // current scale; recorded as its two corners. A null picture draws
    // nothing.
    void PaintPicture(const QImage& picture, double x, double y, double width, double height);
    // Page `page` (from 0) of a laid-out text document, its page width over
    // the device's width, from the top edge: the table reports' print.
    // Recorded as a picture of the page's area in the document's units.
    void PaintDocument(QTextDocument& document, int page);

    // A map the colour of every line, outline, point and text goes through
    // before it is drawn and recorded (`text` tells a text from a line);
    // fills keep theirs. The printer's pass sets one so that what the
    // screen draws on coloured boxes stays readable on bare paper. Null:
    // the colours as asked.
    using InkMap = std::function<qint32(qint32 color, bool text)>;
    void setInkMap(InkMap map) { ink_ = std::move(map); }
    // How many primitives drew anything since the target was made (a
    // clearing and an empty text do not count), recorded or not.
    quint64 drawn() const { return drawn_; }

    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    const QList<Primitive>& recorded() const { return record_; }
    void clearRecord() { record_.clear(); }

protected:
    Target(int width, int height, double twipsX, double twipsY);
    // Starts painting on the device (the target stays the painter's owner).
    void attach(QPaintDevice* device);
    void detach();
    QPainter* painter() { return painter_.get(); }

private:
    QPen pen(qint32 color) const;
    Primitive base(Kind k) const;
    void keep(Primitive p);
    QRect deviceRect(double x1, double y1, double x2, double y2) const;
    QFont deviceFont() const;
    // The metrics of the font in force on the device, made again only when
    // the font or the device changed: a page of text asks for them at
    // every field.
    const QFontMetricsF& metrics() const;

    int width_;
    int height_;
    double twipsX_;
    double twipsY_;
    double left_ = 0;
    double top_ = 0;
    double sw_;
    double sh_;
    bool pixels_ = false;
    QFont font_;
    mutable std::unique_ptr<QFontMetricsF> metrics_;
    mutable QFont metricsFont_;
    mutable const QPaintDevice* metricsDevice_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    bool recording_ = false;
    QList<Primitive> record_;
    InkMap ink_;
    quint64 drawn_ = 0;
    qint32 ink(qint32 color, bool text) const { return ink_ ? ink_(color, text) : color; }
};

// A picture in memory: the window's kept picture and the clipboard picture.
// Device pixels are screen pixels (15 twips each).
class ImageTarget : public Target {
public:
    ImageTarget(int width, int height);
    ~ImageTarget() override;
    bool isPaper() const override { return false; }
    qint32 Point(double x, double y) const override;
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// A printer page written as a PDF file: pages of the given size in points,
// no margins, at `dpi` device pixels per inch.
class PaperTarget : public Target {
public:
    PaperTarget(const QString& pdfPath, bool landscape = false, int dpi = 300,
                const QString& title = QString());
    ~PaperTarget() override;
    bool isPaper() const override { return true; }
    // Ends the current page and starts a blank one; the scale stays.
    void NewPage();
    // Ends the document: the file is complete after this call.
    void EndDoc();
    bool ended() const { return ended_; }

private:
    struct Writer;
    std::unique_ptr<Writer> writer_;
    bool ended_ = false;
};

} // namespace vt::draw
