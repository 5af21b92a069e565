#include "reports/forms/Preview.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "reports/forms/PiezasReporte.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>

namespace vt {

namespace {

constexpr int kSeccion = 64;
// The window's frame in twips: its outer size less the client area.
constexpr double kMarcoAncho = 120;
constexpr double kMarcoAlto = 405;
// The column of controls left of the page.
constexpr double kColumna = 1230;

QString texto(int item, const QString& diseno)
{
    return forms::Caption(item, kSeccion, diseno);
}

QRect pixeles(const QRectF& t)
{
    return QRect(forms::Px(t.left()), forms::Px(t.top()), std::max(1, forms::Px(t.width())),
                 std::max(1, forms::Px(t.height())));
}

// The hourglass while a file is written or printed.
struct Reloj {
    Reloj() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~Reloj() { vb::SetMousePointer(vb::pointer::Default); }
    Reloj(const Reloj&) = delete;
    Reloj& operator=(const Reloj&) = delete;
};

QScrollBar* barra(QWidget* padre, Qt::Orientation o, int minimo, int maximo, const char* nombre)
{
    auto* b = new QScrollBar(o, padre);
    b->setObjectName(QLatin1String(nombre));
    b->setRange(minimo, maximo);
    b->setPageStep(1);
    b->setSingleStep(1);
    return b;
}

} // namespace

DisenoPreview CalculaDisenoPreview(int zoom, bool horizontal, double W, double H)
{
    DisenoPreview d;
    const double alto = H - 840;
    double fw = 0, fl = kColumna;
    if (!horizontal && zoom == 1) {
        fw = alto * 8.5 / 11;
        fl = 1590 + (W - fw - 1590) / 2;
        d.anchoPicture = fw;
        d.altoPicture = alto;
    } else if (!horizontal) {
        fw = W - 1590;
        const double k = zoom == 3 ? 1.33 : 1.0;
        d.anchoPicture = fw * k;
        d.altoPicture = fw * 11 / 8.5 * k;
        d.panVertical = true;
        d.panHorizontal = zoom == 3;
    } else if (zoom == 1) {
        fw = W - 1590;
        d.anchoPicture = fw * 1.4;
        d.altoPicture = fw * 1.4 * 8.5 / 11;
        d.panVertical = d.panHorizontal = true;
    } else {
        fw = alto * 11 / 8.5;
        d.anchoPicture = fw;
        d.altoPicture = alto;
    }
    double fh = alto;
    // A whole page on a screen narrower than the page's proportion would
    // run past the window: it takes the width there is, and its height
    // follows.
    if (fw > W - 1590 && !d.panVertical && !d.panHorizontal) {
        fw = W - 1590;
        fh = fw * (horizontal ? 8.5 / 11 : 11 / 8.5);
        fl = kColumna;
        d.anchoPicture = fw;
        d.altoPicture = fh;
    }
    d.Frame1 = QRectF(fl, 0, fw, fh);
    d.VScroll1 = QRectF(W - 345, 0, 255, H - 1080);
    d.HScroll1 = QRectF(fl, H - 780, std::max(255.0, fw - 480), 255);
    // The page bars run down and along the column of controls, 510 twips
    // longer than the panning bars would be there.
    d.HScroll2 = QRectF(60, 480, kColumna - 180, 255);
    d.VScroll2 = QRectF(60 + (kColumna - 180 - 255) / 2, 840, 255, std::max(600.0, H - 1080 + 510 - 5300));
    return d;
}

int SiguienteZoom(int zoom, bool horizontal)
{
    return zoom >= (horizontal ? 2 : 3) ? 1 : zoom + 1;
}

double Desplazamiento(double picture, double frame, int valor)
{
    return -(picture - frame) / 6 * valor;
}

void PicturePreview::muestra(const QImage& imagen)
{
    imagen_ = imagen;
    update();
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!imagen_.isNull())
        p.drawImage(0, 0, imagen_);
}

Preview::Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Preview"));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setStyleSheet(QStringLiteral("QFrame#Frame1 { background: #808080; }"));
    Picture1 = new PicturePreview(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    VScroll2 = barra(this, Qt::Vertical, 1, 500, "VScroll2");
    HScroll2 = barra(this, Qt::Horizontal, 1, 26, "HScroll2");
    VScroll1 = barra(this, Qt::Vertical, 0, 6, "VScroll1");
    HScroll1 = barra(this, Qt::Horizontal, 0, 6, "HScroll1");
    bMovPag = new QPushButton(this);
    bMovPag->setObjectName(QStringLiteral("bMovPag"));
    const auto etiqueta = [this](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nombre));
        return l;
    };
    const auto caja = [this](const char* nombre) {
        auto* c = new QLineEdit(this);
        c->setObjectName(QLatin1String(nombre));
        c->setReadOnly(true);
        c->setAlignment(Qt::AlignRight);
        return c;
    };
    const auto giro = [this](int minimo, int maximo, const char* nombre) {
        QScrollBar* b = barra(this, Qt::Vertical, minimo, maximo, nombre);
        // The up arrow raises the value, the handle rising with it.
        b->setInvertedAppearance(true);
        connect(b, &QAbstractSlider::actionTriggered, b, [b](int accion) {
            const int paso = b->singleStep();
            if (accion == QAbstractSlider::SliderSingleStepAdd || accion == QAbstractSlider::SliderPageStepAdd)
                b->setSliderPosition(b->value() - paso);
            else if (accion == QAbstractSlider::SliderSingleStepSub || accion == QAbstractSlider::SliderPageStepSub)
                b->setSliderPosition(b->value() + paso);
        });
        return b;
    };
    Label1 = etiqueta("Label1");
    Label2 = etiqueta("Label2");
    Label3 = etiqueta("Label3");
    txtMrg = caja("txtMrg");
    txtRen = caja("txtRen");
    txtCol = caja("txtCol");
    VScrMrg = giro(0, 99, "VScrMrg");
    VScrRen = giro(25, 250, "VScrRen");
    VScrCol = giro(50, 500, "VScrCol");
    bZoom = new QPushButton(this);
    bZoom->setObjectName(QStringLiteral("bZoom"));
    bImprime = new QPushButton(this);
    bImprime->setObjectName(QStringLiteral("bImprime"));
    chkPrintAll = new QCheckBox(this);
    chkPrintAll->setObjectName(QStringLiteral("chkPrintAll"));
    chkPrintAll->setChecked(true);
    for (std::size_t i = 0; i < bExport.size(); ++i) {
        bExport[i] = new QPushButton(this);
        bExport[i]->setObjectName(QStringLiteral("bExport_%1").arg(i));
        connect(bExport[i], &QPushButton::clicked, this, [this, i] { bExport_Click(int(i)); });
    }
    connect(VScroll2, &QScrollBar::valueChanged, this, [this](int v) {
        paginaV_ = v;
        CambioPagina();
    });
    connect(HScroll2, &QScrollBar::valueChanged, this, [this](int h) {
        paginaH_ = h;
        CambioPagina();
    });
    connect(VScroll1, &QScrollBar::valueChanged, this, &Preview::ColocaPicture);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Preview::ColocaPicture);
    connect(VScrMrg, &QScrollBar::valueChanged, this, [this] { CambioAjuste(VScrMrg, txtMrg); });
    connect(VScrRen, &QScrollBar::valueChanged, this, [this] { CambioAjuste(VScrRen, txtRen); });
    connect(VScrCol, &QScrollBar::valueChanged, this, [this] { CambioAjuste(VScrCol, txtCol); });
    connect(bMovPag, &QPushButton::clicked, this, &Preview::bMovPag_Click);
    connect(bZoom, &QPushButton::clicked, this, &Preview::bZoom_Click);
    connect(bImprime, &QPushButton::clicked, this, &Preview::bImprime_Click);
}

Preview::~Preview() = default;

void Preview::showEvent(QShowEvent* e)
{
    if (!cargada_)
        Form_Load();
    QDialog::showEvent(e);
}

void Preview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void Preview::done(int r)
{
    if (cargada_)
        Form_Unload();
    QDialog::done(r);
}

void Preview::Registrar(bool on)
{
    registrar_ = on;
    trabajo_.setRecording(on);
}

void Preview::Form_Load()
{
    cargando_ = true;
    cargada_ = true;
    setWindowTitle(PrevTit);
    bMovPag->setToolTip(u' ' + texto(1, QStringLiteral("Volver a dibujar la página")) + u' ');
    Label1->setText(texto(2, QStringLiteral("Margen %")));
    Label2->setText(texto(3, QStringLiteral("Renglones")));
    Label3->setText(texto(4, QStringLiteral("Caracteres")));
    bZoom->setText(texto(5, QStringLiteral("Zoom")));
    bImprime->setText(texto(6, QStringLiteral("Imprimir")));
    chkPrintAll->setText(texto(7, QStringLiteral("Todas")));
    bExport[0]->setText(texto(8, QStringLiteral("A Excel")));
    bExport[1]->setText(texto(9, QStringLiteral("A texto")));
    bImprime->setEnabled(PrintOff != -1);
    bExport[0]->setEnabled(ExportOff != -1);
    bExport[1]->setEnabled(ExportOff != -1);
    orientacion_ = Parametros().Printer.Horizontal ? 2 : 1;
    const QRect pantalla = forms::ScreenTwips();
    // The window takes the screen's width and its height less a strip.
    resize(forms::Px(pantalla.width() - kMarcoAncho), forms::Px(pantalla.height() - 420 - kMarcoAlto));
    zoom_ = 2;
    ZoomAcomoda();
    InfoConf(QStringLiteral("LEE"));
    indice_.reset();
    paginaV_ = 1;
    paginaH_ = 1;
    VScroll2->setValue(1);
    HScroll2->setValue(1);
    cargando_ = false;
    ActualLetrero();
    FiletoSalida(false);
}

void Preview::Form_Unload()
{
    InfoConf(QStringLiteral("PON"));
    cargada_ = false;
}

void Preview::Form_Resize()
{
    const double W = forms::Twips(width()) + kMarcoAncho;
    const double H = forms::Twips(height()) + kMarcoAlto;
    diseno_ = CalculaDisenoPreview(zoom_, orientacion_ == 2, W, H);
    Frame1->setGeometry(pixeles(diseno_.Frame1));
    VScroll1->setGeometry(pixeles(diseno_.VScroll1));
    HScroll1->setGeometry(pixeles(diseno_.HScroll1));
    VScroll2->setGeometry(pixeles(diseno_.VScroll2));
    HScroll2->setGeometry(pixeles(diseno_.HScroll2));
    VScroll1->setVisible(diseno_.panVertical);
    HScroll1->setVisible(diseno_.panHorizontal);
    // The column of controls, top to bottom, then the settings and buttons
    // from its foot up.
    const double x = 60, ancho = kColumna - 180;
    bMovPag->setGeometry(pixeles(QRectF(x, 60, ancho, 375)));
    double y = H - kMarcoAlto - 60;
    const auto boton = [&](QWidget* w, double alto) {
        y -= alto;
        w->setGeometry(pixeles(QRectF(x, y, ancho, alto)));
        y -= 60;
    };
    boton(bExport[1], 375);
    boton(bExport[0], 375);
    boton(chkPrintAll, 285);
    boton(bImprime, 375);
    boton(bZoom, 375);
    const auto ajuste = [&](QLabel* l, QLineEdit* c, QScrollBar* b) {
        // The spin bar is as tall as its two arrows.
        y -= 480;
        c->setGeometry(pixeles(QRectF(x, y + 82, ancho - 270, 315)));
        b->setGeometry(pixeles(QRectF(x + ancho - 255, y, 255, 480)));
        y -= 240;
        l->setGeometry(pixeles(QRectF(x, y, ancho, 240)));
        y -= 60;
    };
    ajuste(Label3, txtCol, VScrCol);
    ajuste(Label2, txtRen, VScrRen);
    ajuste(Label1, txtMrg, VScrMrg);
    ColocaPicture();
}

void Preview::ZoomAcomoda()
{
    move(0, 0);
    Form_Resize();
}

void Preview::ColocaPicture()
{
    const int ancho = std::max(1, forms::Px(diseno_.anchoPicture));
    const int alto = std::max(1, forms::Px(diseno_.altoPicture));
    const int x = diseno_.panHorizontal
                      ? forms::Px(Desplazamiento(diseno_.anchoPicture, diseno_.Frame1.width(), HScroll1->value()))
                      : 0;
    const int y = diseno_.panVertical
                      ? forms::Px(Desplazamiento(diseno_.altoPicture, diseno_.Frame1.height(), VScroll1->value()))
                      : 0;
    Picture1->setGeometry(x, y, ancho, alto);
}

void Preview::ActualLetrero()
{
    bMovPag->setText(vb::CStr(paginaV_) + QChar(char16_t(u'@' + paginaH_)));
}

void Preview::CambioPagina()
{
    if (cargando_)
        return;
    ActualLetrero();
    FiletoSalida(false);
}

void Preview::CambioAjuste(QScrollBar* spin, QLineEdit* caja)
{
    caja->setText(vb::CStr(spin->value()));
    if (!cargando_)
        FiletoSalida(false);
}

ConfPagina Preview::Ajustes() const
{
    return ConfPagina{VScrMrg->value(), VScrRen->value(), VScrCol->value()};
}

const IndiceMarcado& Preview::Indice()
{
    const ConfPagina a = Ajustes();
    const QString clave = PrevGlp + u'|' + vb::CStr(a.renglones) + u'|' + vb::CStr(a.columnas);
    if (!indice_ || indiceDe_ != clave) {
        indice_.reset();
        indice_ = IndiceMarcado::Lee(PrevGlp, a.renglones, a.columnas);
        indiceDe_ = clave;
    }
    return *indice_;
}

void Preview::FiletoSalida(bool impresora)
{
    const ConfPagina a = Ajustes();
    SalidaMarcado s;
    s.horizontal = orientacion_ == 2;
    s.margen = a.margen;
    s.carpetaImagenes = Globales().RutaImagenes;
    if (!impresora) {
        // The picture is cleared and only the page asked for is drawn.
        pagina_ = std::make_unique<draw::ImageTarget>(std::max(1, Picture1->width()), std::max(1, Picture1->height()));
        pagina_->setScale(0, 0, pagina_->widthTwips(), pagina_->heightTwips());
        pagina_->setRecording(registrar_);
        pagina_->Cls();
        s.destino = pagina_.get();
        ++dibujos_;
        try {
            DibujoMarcado(Indice()).DibujaPagina(s, paginaV_, paginaH_);
        } catch (const LayerError& e) {
            ReportError(objectName() + QStringLiteral(". FiletoSalida."), ToErrorInfo(e));
        }
        // What was drawn stays, a failure's part too.
        Picture1->muestra(pagina_->image());
        return;
    }
    const std::optional<ui::PrinterChoice> elegida =
        ui::current().choosePrinter(ui::PrinterRequest{false, orientacion_ == 2, 1});
    if (!elegida)
        return;
    Reloj reloj;
    try {
        const IndiceMarcado& ix = Indice();
        trabajo_.Begin(elegida->printerName, elegida->outputFile, elegida->landscape, elegida->copies, PrevTit);
        ImprimeMarcado(ix, *trabajo_.paper(), s, chkPrintAll->isChecked(), paginaV_, paginaH_);
    } catch (const LayerError& e) {
        // The pages printed before the failure go out.
        trabajo_.End();
        ReportError(objectName() + QStringLiteral(". FiletoSalida."), ToErrorInfo(e));
        return;
    }
    if (!trabajo_.End()) {
        const QString destino = elegida->outputFile.isEmpty() ? elegida->printerName : elegida->outputFile;
        ReportError(objectName() + QStringLiteral(". FiletoSalida."),
                    ErrorInfo{vb::err::PrinterError, QStringLiteral("Printer"),
                              vb::ErrorDescription(vb::err::PrinterError) + QStringLiteral(": ") + destino});
    }
}

bool Preview::FiletoExcel(const QString& destino, bool libro)
{
    Reloj reloj;
    try {
        if (libro)
            ExportaLibro(PrevGlp, destino);
        else
            ExportaTexto(PrevGlp, destino);
        return true;
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". FiletoExcel."), ToErrorInfo(e));
        return false;
    }
}

void Preview::InfoConf(const QString& modo)
{
    try {
        if (modo == QLatin1String("LEE")) {
            const ConfPagina c = LeeConfPagina(PrevTit, PrevRxH, PrevCxH);
            const bool antes = cargando_;
            cargando_ = true;
            VScrMrg->setValue(c.margen);
            VScrRen->setValue(c.renglones);
            VScrCol->setValue(c.columnas);
            txtMrg->setText(vb::CStr(c.margen));
            txtRen->setText(vb::CStr(c.renglones));
            txtCol->setText(vb::CStr(c.columnas));
            cargando_ = antes;
        } else if (modo == QLatin1String("PON")) {
            GuardaConfPagina(PrevTit, Ajustes());
        }
    } catch (const LayerError& e) {
        ReportError(objectName() + QStringLiteral(". InfoConf."), ToErrorInfo(e));
    }
}

QString Preview::GetFolderPath()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QDir(docs).exists())
        return docs;
    // Without a documents folder, the home folder.
    return QDir::homePath();
}

void Preview::bZoom_Click()
{
    zoom_ = SiguienteZoom(zoom_, orientacion_ == 2);
    VScroll1->setValue(0);
    HScroll1->setValue(0);
    ZoomAcomoda();
    FiletoSalida(false);
}

void Preview::bMovPag_Click()
{
    FiletoSalida(false);
}

void Preview::bImprime_Click()
{
    if (PrintOff == -1)
        return;
    FiletoSalida(true);
}

void Preview::bExport_Click(int index)
{
    if (ExportOff == -1)
        return;
    const QString omision = GetFolderPath() + u'/' + texto(11, QStringLiteral("Reporte"));
    const QString nombre = ui::InputBox(texto(10, QStringLiteral("Nombre del archivo (sin extensión):")), windowTitle(),
                                        omision);
    if (nombre.isEmpty())
        return;
    const QString destino = nombre + (index == 0 ? QStringLiteral(".xlsx") : QStringLiteral(".TXT"));
    if (!FiletoExcel(destino, index == 0))
        return;
    // The file is offered for mailing with the report-attachment template;
    // the user sends it or closes the window.
    OfreceCorreoReporte(this, destino);
}

} // namespace vt
