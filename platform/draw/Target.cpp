#include "platform/draw/Target.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vt::draw {

QColor ToQColor(qint32 rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

qint32 FromQColor(const QColor& c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Cls: return QStringLiteral("Cls");
    case Kind::Line: return QStringLiteral("Line");
    case Kind::Box: return QStringLiteral("Box");
    case Kind::FilledBox: return QStringLiteral("FilledBox");
    case Kind::Point: return QStringLiteral("Point");
    case Kind::Circle: return QStringLiteral("Circle");
    case Kind::Text: return QStringLiteral("Text");
    case Kind::Polygon: return QStringLiteral("Polygon");
    case Kind::Gradient: return QStringLiteral("Gradient");
    case Kind::Blend: return QStringLiteral("Blend");
    case Kind::Picture: return QStringLiteral("Picture");
    }
    return QString();
}

Target::Target(int width, int height, double twipsX, double twipsY)
    : width_(width), height_(height), twipsX_(twipsX), twipsY_(twipsY), sw_(width), sh_(height),
      font_(QStringLiteral("Arial"))
{
    font_.setPointSizeF(8);
    font_.setStyleStrategy(QFont::NoAntialias);
}

Target::~Target() = default;

void Target::attach(QPaintDevice* device)
{
    metrics_.reset();
    painter_ = std::make_unique<QPainter>(device);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
}

void Target::detach()
{
    if (painter_)
        painter_->end();
    painter_.reset();
    metrics_.reset();
}

void Target::setScale(double left, double top, double width, double height)
{
    left_ = left;
    top_ = top;
    sw_ = width;
    sh_ = height;
    pixels_ = false;
}

double Target::scaleLeft() const { return pixels_ ? 0 : left_; }
double Target::scaleTop() const { return pixels_ ? 0 : top_; }
double Target::scaleWidth() const { return pixels_ ? width_ : sw_; }
double Target::scaleHeight() const { return pixels_ ? height_ : sh_; }

void Target::setPixelScale()
{
    if (pixels_)
        return;
    const QPointF d = toDevice(CurrentX, CurrentY);
    pixels_ = true;
    CurrentX = d.x();
    CurrentY = d.y();
}

void Target::setUserScale()
{
    if (!pixels_)
        return;
    pixels_ = false;
    const QPointF u = fromDevice(CurrentX, CurrentY);
    CurrentX = u.x();
    CurrentY = u.y();
}

QPointF Target::toDevice(double x, double y) const
{
    if (pixels_)
        return {x, y};
    return {(x - left_) * width_ / sw_, (y - top_) * height_ / sh_};
}

QPointF Target::fromDevice(double px, double py) const
{
    if (pixels_)
        return {px, py};
    return {left_ + px * sw_ / width_, top_ + py * sh_ / height_};
}

double Target::unitsPerPixelX() const { return scaleWidth() / width_; }
double Target::unitsPerPixelY() const { return scaleHeight() / height_; }

void Target::setFontName(const QString& name) { font_.setFamily(name); }
void Target::setFontSize(double points)
{
    if (points > 0)
        font_.setPointSizeF(points);
}
void Target::setFontBold(bool on) { font_.setBold(on); }
void Target::setFontItalic(bool on) { font_.setItalic(on); }
void Target::setFontUnderline(bool on) { font_.setUnderline(on); }

QPen Target::pen(qint32 color) const
{
    QPen p(ToQColor(color));
    p.setCosmetic(true);
    p.setWidth(std::max(1, DrawWidth));
    p.setCapStyle(Qt::SquareCap);
    // As on the original's device, a pen wider than one pixel is solid.
    const int s = DrawWidth > 1 && DrawStyle != style::Transparent ? style::Solid : DrawStyle;
    switch (s) {
    case style::Dash: p.setStyle(Qt::DashLine); break;
    case style::Dot: p.setStyle(Qt::DotLine); break;
    case style::DashDot: p.setStyle(Qt::DashDotLine); break;
    case style::DashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    case style::Transparent: p.setStyle(Qt::NoPen); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

Primitive Target::base(Kind k) const
{
    Primitive p;
    p.kind = k;
    p.pixelScale = pixels_;
    p.drawStyle = DrawStyle;
    p.drawWidth = DrawWidth;
    return p;
}

void Target::keep(Primitive p)
{
    if (recording_)
        record_.append(std::move(p));
}

QRect Target::deviceRect(double x1, double y1, double x2, double y2) const
{
    const QPointF a = toDevice(x1, y1);
    const QPointF b = toDevice(x2, y2);
    const int l = static_cast<int>(std::lround(std::min(a.x(), b.x())));
    const int r = static_cast<int>(std::lround(std::max(a.x(), b.x())));
    const int t = static_cast<int>(std::lround(std::min(a.y(), b.y())));
    const int bt = static_cast<int>(std::lround(std::max(a.y(), b.y())));
    return QRect(QPoint(l, t), QPoint(r, bt));
}

QFont Target::deviceFont() const
{
    return font_;
}

const QFontMetricsF& Target::metrics() const
{
    const QPaintDevice* device = painter_ ? painter_->device() : nullptr;
    if (!metrics_ || metricsDevice_ != device || !(metricsFont_ == font_)) {
        metrics_ = std::make_unique<QFontMetricsF>(device ? QFontMetricsF(font_, device) : QFontMetricsF(font_));
        metricsFont_ = font_;
        metricsDevice_ = device;
    }
    return *metrics_;
}

void Target::Cls()
{
    keep(base(Kind::Cls));
    if (painter_)
        painter_->fillRect(QRect(0, 0, width_, height_), ToQColor(BackColor));
    CurrentX = scaleLeft();
    CurrentY = scaleTop();
}

void Target::Line(double x1, double y1, double x2, double y2, qint32 color)
{
    color = ink(color, false);
    ++drawn_;
    // Lines, boxes and circles come by the thousand in a dense chart: their
    // record is made only while one is kept.
    if (recording_) {
        Primitive p = base(Kind::Line);
        p.points = {QPointF(x1, y1), QPointF(x2, y2)};
        p.color = color;
        keep(std::move(p));
    }
    if (painter_ && DrawStyle != style::Transparent) {
        painter_->setPen(pen(color));
        const QPointF a = toDevice(x1, y1);
        const QPointF b = toDevice(x2, y2);
        painter_->drawLine(QPointF(std::floor(a.x()) + 0.5, std::floor(a.y()) + 0.5),
                           QPointF(std::floor(b.x()) + 0.5, std::floor(b.y()) + 0.5));
    }
    CurrentX = x2;
    CurrentY = y2;
}

void Target::Lines(const std::vector<QLineF>& lineas, qint32 color)
{
    if (lineas.empty())
        return;
    // A wider or patterned pen is stroked as a path when several lines go
    // at once, which may set other pixels: each is drawn alone.
    if (!painter_ || recording_ || DrawStyle != style::Solid || DrawWidth > 1) {
        for (const QLineF& l : lineas)
            Line(l.x1(), l.y1(), l.x2(), l.y2(), color);
        return;
    }
    color = ink(color, false);
    drawn_ += lineas.size();
    // A one-pixel line along a row or a column covers the pixels from one
    // end to the other: those are filled as a box, many times faster than
    // the stroker's pixel by pixel (one opaque colour: the order is moot).
    const bool cajas = painter_->transform().type() == QTransform::TxNone;
    const QColor qcolor = ToQColor(color);
    std::vector<QLineF> pixeles;
    pixeles.reserve(lineas.size());
    for (const QLineF& l : lineas) {
        const QPointF a = toDevice(l.x1(), l.y1());
        const QPointF b = toDevice(l.x2(), l.y2());
        const double ax = std::floor(a.x()), ay = std::floor(a.y()), bx = std::floor(b.x()), by = std::floor(b.y());
        // (A line of no length is the stroker's own pixel.)
        if (cajas && (ax == bx) != (ay == by) && std::fabs(ax) < 1e6 && std::fabs(ay) < 1e6 && std::fabs(bx) < 1e6
            && std::fabs(by) < 1e6) {
            painter_->fillRect(QRect(QPoint(int(std::min(ax, bx)), int(std::min(ay, by))),
                                     QPoint(int(std::max(ax, bx)), int(std::max(ay, by)))),
                               qcolor);
            continue;
        }
        pixeles.emplace_back(QPointF(ax + 0.5, ay + 0.5), QPointF(bx + 0.5, by + 0.5));
    }
    // The others one by one: the stroker of several lines at once ends a
    // short slanted one on another pixel.
    if (!pixeles.empty())
        painter_->setPen(pen(color));
    for (const QLineF& l : pixeles)
        painter_->drawLine(l);
    CurrentX = lineas.back().x2();
    CurrentY = lineas.back().y2();
}

void Target::LineTo(double x, double y, qint32 color)
{
    Line(CurrentX, CurrentY, x, y, color);
}

void Target::Box(double x1, double y1, double x2, double y2, qint32 color)
{
    color = ink(color, false);
    ++drawn_;
    Primitive p = base(Kind::Box);
    p.points = {QPointF(x1, y1), QPointF(x2, y2)};
    p.color = color;
    keep(std::move(p));
    if (painter_ && DrawStyle != style::Transparent) {
        painter_->setPen(pen(color));
        painter_->setBrush(Qt::NoBrush);
        const QRect r = deviceRect(x1, y1, x2, y2);
        painter_->drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1));
    }
    CurrentX = x2;
    CurrentY = y2;
}

void Target::FilledBox(double x1, double y1, double x2, double y2, qint32 color)
{
    ++drawn_;
    if (recording_) {
        Primitive p = base(Kind::FilledBox);
        p.points = {QPointF(x1, y1), QPointF(x2, y2)};
        p.color = color;
        keep(std::move(p));
    }
    if (painter_)
        painter_->fillRect(deviceRect(x1, y1, x2, y2), ToQColor(color));
    CurrentX = x2;
    CurrentY = y2;
}

void Target::PSet(double x, double y, qint32 color)
{
    color = ink(color, false);
    ++drawn_;
    Primitive p = base(Kind::Point);
    p.points = {QPointF(x, y)};
    p.color = color;
    keep(std::move(p));
    if (painter_) {
        const QPointF d = toDevice(x, y);
        const int w = std::max(1, DrawWidth);
        painter_->fillRect(QRect(static_cast<int>(std::floor(d.x())) - (w - 1) / 2,
                                 static_cast<int>(std::floor(d.y())) - (w - 1) / 2, w, w),
                           ToQColor(color));
    }
    CurrentX = x;
    CurrentY = y;
}

void Target::Circle(double x, double y, double radius, qint32 color)
{
    color = ink(color, false);
    ++drawn_;
    if (recording_) {
        Primitive p = base(Kind::Circle);
        p.points = {QPointF(x, y)};
        p.radius = radius;
        p.color = color;
        p.fillColor = FillColor;
        p.filled = FillStyle == fill::Solid;
        keep(std::move(p));
    }
    if (painter_) {
        const QPointF c = toDevice(x, y);
        const double r = std::abs(radius) / unitsPerPixelX();
        painter_->setPen(DrawStyle == style::Transparent ? QPen(Qt::NoPen) : pen(color));
        if (FillStyle == fill::Solid)
            painter_->setBrush(ToQColor(FillColor));
        else
            painter_->setBrush(Qt::NoBrush);
        painter_->drawEllipse(QPointF(std::floor(c.x()) + 0.5, std::floor(c.y()) + 0.5), r, r);
        painter_->setBrush(Qt::NoBrush);
    }
    CurrentX = x;
    CurrentY = y;
}

void Target::Print(const QString& text)
{
    const qint32 color = ink(ForeColor, true);
    if (!text.isEmpty())
        ++drawn_;
    Primitive p = base(Kind::Text);
    p.points = {QPointF(CurrentX, CurrentY)};
    p.color = color;
    p.fontName = font_.family();
    p.fontSize = font_.pointSizeF();
    p.bold = font_.bold();
    p.italic = font_.italic();
    p.underline = font_.underline();
    p.text = text;
    keep(std::move(p));
    if (painter_ && !text.isEmpty()) {
        if (!(painter_->font() == font_))
            painter_->setFont(deviceFont());
        painter_->setPen(ToQColor(color));
        const QPointF d = toDevice(CurrentX, CurrentY);
        painter_->drawText(QPointF(d.x(), d.y() + metrics().ascent()), text);
    }
    CurrentX += TextWidth(text);
}

double Target::TextWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    return metrics().horizontalAdvance(text) * unitsPerPixelX();
}

double Target::TextHeight(const QString& text) const
{
    const QFontMetricsF& fm = metrics();
    const qsizetype lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return fm.height() * lines * unitsPerPixelY();
}

qint32 Target::Point(double, double) const
{
    return -1;
}

void Target::FillPolygon(const QList<QPointF>& outline, qint32 color)
{
    ++drawn_;
    Primitive p = base(Kind::Polygon);
    p.points = outline;
    p.fillColor = color;
    p.filled = true;
    keep(std::move(p));
    if (painter_ && outline.size() > 2) {
        QPolygonF poly;
        for (const QPointF& q : outline) {
            const QPointF d = toDevice(q.x(), q.y());
            poly << QPointF(std::floor(d.x()) + 0.5, std::floor(d.y()) + 0.5);
        }
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ToQColor(color));
        painter_->drawPolygon(poly, Qt::WindingFill);
        painter_->setBrush(Qt::NoBrush);
    }
}

void Target::ShadedBox(double x1, double y1, double x2, double y2, double step,
                       const std::function<qint32(double)>& colourAt)
{
    ++drawn_;
    Primitive p = base(Kind::Gradient);
    p.points = {QPointF(x1, y1), QPointF(x2, y2)};
    p.color = colourAt(y1);
    p.fillColor = colourAt(y2);
    keep(std::move(p));
    if (!painter_ || !(y2 > y1) || !(step > 0))
        return;
    const QRect r = deviceRect(x1, y1, x2, y2);
    const double lastLine = std::floor((y2 - y1) / step + 1e-9);
    int runTop = r.top();
    qint32 runColour = 0;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        // The lines that land on this row are those whose device y rounds
        // to it; the last of them is the one left visible.
        const double yEnd = fromDevice(0, row + 0.5).y();
        double k = std::floor((yEnd - y1) / step - 1e-9);
        k = std::clamp(k, 0.0, lastLine);
        const double y = row == r.bottom() ? y2 : y1 + k * step;
        const qint32 c = colourAt(y);
        // Neighbouring rows of one colour are filled together.
        if (row > runTop && c != runColour) {
            painter_->fillRect(QRect(r.left(), runTop, r.width(), row - runTop), ToQColor(runColour));
            runTop = row;
        }
        runColour = c;
    }
    painter_->fillRect(QRect(r.left(), runTop, r.width(), r.bottom() + 1 - runTop), ToQColor(runColour));
}

void Target::Blend(const QImage& source, const QRect& devicePixels, int alpha)
{
    ++drawn_;
    Primitive p = base(Kind::Blend);
    p.points = {QPointF(devicePixels.topLeft()), QPointF(devicePixels.bottomRight())};
    p.alpha = alpha;
    keep(std::move(p));
    if (!painter_ || source.isNull())
        return;
    painter_->save();
    painter_->setOpacity(std::clamp(alpha, 0, 255) / 255.0);
    painter_->drawImage(QRectF(devicePixels), source);
    painter_->restore();
}

void Target::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (!picture.isNull())
        ++drawn_;
    Primitive p = base(Kind::Picture);
    p.points = {QPointF(x, y), QPointF(x + width, y + height)};
    keep(std::move(p));
    if (!painter_ || picture.isNull() || !(width > 0) || !(height > 0))
        return;
    const QPointF a = toDevice(x, y);
    const QPointF b = toDevice(x + width, y + height);
    painter_->save();
    // A photograph shrunk without smoothing shows stairs on every edge.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(QRectF(a, b), picture);
    painter_->restore();
}

void Target::PaintDocument(QTextDocument& document, int page)
{
    const QSizeF hoja = document.pageSize();
    ++drawn_;
    Primitive p = base(Kind::Picture);
    p.points = {QPointF(0, page * hoja.height()), QPointF(hoja.width(), (page + 1) * hoja.height())};
    keep(std::move(p));
    if (!painter_ || !(hoja.width() > 0) || !(hoja.height() > 0))
        return;
    painter_->save();
    const double k = width_ / hoja.width();
    painter_->scale(k, k);
    painter_->translate(0, -page * hoja.height());
    document.drawContents(painter_.get(), QRectF(0, page * hoja.height(), hoja.width(), hoja.height()));
    painter_->restore();
}

// Image target --------------------------------------------------------------

ImageTarget::ImageTarget(int width, int height)
    : Target(std::max(1, width), std::max(1, height), 15, 15),
      image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    attach(&image_);
}

ImageTarget::~ImageTarget()
{
    detach();
}

qint32 ImageTarget::Point(double x, double y) const
{
    const QPointF d = toDevice(x, y);
    const int px = static_cast<int>(std::floor(d.x()));
    const int py = static_cast<int>(std::floor(d.y()));
    if (px < 0 || py < 0 || px >= image_.width() || py >= image_.height())
        return -1;
    return FromQColor(QColor(image_.pixel(px, py)));
}

// Paper target --------------------------------------------------------------

struct PaperTarget::Writer {
    QPdfWriter pdf;
    explicit Writer(const QString& path) : pdf(path) {}
};

namespace {
// Letter, as the plants' printers are set up; pixels at the given density.
QSize paperPixels(bool landscape, int dpi)
{
    const int w = static_cast<int>(std::lround(8.5 * dpi));
    const int h = 11 * dpi;
    return landscape ? QSize(h, w) : QSize(w, h);
}
} // namespace

PaperTarget::PaperTarget(const QString& pdfPath, bool landscape, int dpi, const QString& title)
    : Target(paperPixels(landscape, dpi).width(), paperPixels(landscape, dpi).height(),
             1440.0 / dpi, 1440.0 / dpi),
      writer_(std::make_unique<Writer>(pdfPath))
{
    writer_->pdf.setResolution(dpi);
    writer_->pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                           QMarginsF(0, 0, 0, 0)));
    if (!title.isEmpty())
        writer_->pdf.setTitle(title);
    writer_->pdf.setCreator(QStringLiteral("Veltrano"));
    attach(&writer_->pdf);
}

PaperTarget::~PaperTarget()
{
    EndDoc();
}

void PaperTarget::NewPage()
{
    if (!ended_)
        writer_->pdf.newPage();
}

void PaperTarget::EndDoc()
{
    if (ended_)
        return;
    detach();
    ended_ = true;
}

} // namespace vt::draw
