/*
 * Edits how charts are laid out on the printed page: how many per page, the size, margins and line
 * width of each, and the colour mode, with a live preview. The boxes hold the working values;
 * Dibuja reads them, computes one rectangle per chart and hands these to VistaPagina for painting.
 * filling_ is set while code writes into the boxes, so that their change signals do not start
 * another redraw. OK moves the values into the shared ParamImpresion, from which Guardar writes
 * the file.
 */
#include "dialogs/Dialimpr.h"

#include "core/stats/Estadistica.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace vt {

using forms::Caption;
using forms::PlaceTwips;

VistaPagina::VistaPagina(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
}

// Keeps its own copy of the rectangles, because the painting happens later, when Qt delivers the
// paint event.
void VistaPagina::setPage(bool horizontal, const QList<Caja>& boxes)
{
    horizontal_ = horizontal;
    boxes_ = boxes;
    update();
}

// Page and boxes share one unit, inches on a letter sheet, and map turns them into pixels. The
// smaller of the two ratios makes the whole page fit: a widget of 268 by 282 in portrait has 266 /
// 8.5 = 31.3 and 280 / 11 = 25.5, so 25.5 is taken and the page is centred across the width. The 2
// pixels taken off leave room for the outline.
void VistaPagina::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const double pageW = horizontal_ ? 11 : 8.5;
    const double pageH = horizontal_ ? 8.5 : 11;
    // The page as large as the picture allows, centred.
    const double scale = std::min((width() - 2) / pageW, (height() - 2) / pageH);
    const QPointF origin((width() - pageW * scale) / 2, (height() - pageH * scale) / 2);
    auto map = [&](const QRectF& r) {
        return QRectF(origin + r.topLeft() * scale, r.size() * scale);
    };
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(map(QRectF(0, 0, pageW, pageH)));
    for (const Caja& c : boxes_) {
        p.setBrush(c.current ? QBrush(QColor(64, 64, 64)) : Qt::NoBrush);
        p.drawRect(map(c.box));
    }
}

Dialimpr::Dialimpr(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Dialimpr"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setFixedSize(forms::Px(8100), forms::Px(5400));

    Frame1 = new QGroupBox(this);
    PlaceTwips(Frame1, 120, 120, 3720, 1500);
    lblTGra = new QLabel(Frame1);
    PlaceTwips(lblTGra, 150, 330, 2100, 315);
    TGra = new QComboBox(Frame1);
    TGra->setObjectName(QStringLiteral("TGra"));
    for (int n = 1; n <= 4; ++n)
        TGra->addItem(vt::vb::CStr(n));
    PlaceTwips(TGra, 2700, 300, 750, 345);
    chkAvanza = new QCheckBox(Frame1);
    chkAvanza->setObjectName(QStringLiteral("chkAvanza"));
    PlaceTwips(chkAvanza, 150, 720, 2400, 315);
    bConfImpre = new QPushButton(Frame1);
    bConfImpre->setObjectName(QStringLiteral("bConfImpre"));
    PlaceTwips(bConfImpre, 150, 1050, 1800, 375);

    Frame2 = new QGroupBox(this);
    PlaceTwips(Frame2, 120, 1740, 3720, 2700);
    for (int k = 1; k <= 4; ++k) {
        opnP[k] = new QRadioButton(Frame2);
        opnP[k]->setObjectName(QStringLiteral("opnP") + vt::vb::CStr(k));
        PlaceTwips(opnP[k], 150 + 1800 * ((k - 1) % 2), 300 + 330 * ((k - 1) / 2), 1650, 315);
        // clicked comes only from the user, not from setChecked, so showChart can check the button
        // without coming back here.
        connect(opnP[k], &QRadioButton::clicked, this, [this, k] { opnP_Click(k); });
    }
    for (int v = 0; v < 5; ++v) {
        lblValor[v] = new QLabel(Frame2);
        PlaceTwips(lblValor[v], 150, 1020 + 330 * v, 2100, 315);
    }
    // Creates one kind of value for all four charts. The four boxes lie on the same spot and
    // showChart makes one of them visible. A maxLength of 0 leaves the length at Qt's default; the
    // line width gets a single digit.
    auto makeBox = [this](std::array<QLineEdit*, 5>& boxes, const char* name, int row, int maxLength) {
        for (int k = 1; k <= 4; ++k) {
            boxes[k] = new QLineEdit(Frame2);
            boxes[k]->setObjectName(QString::fromLatin1(name) + vt::vb::CStr(k));
            if (maxLength > 0)
                boxes[k]->setMaxLength(maxLength);
            PlaceTwips(boxes[k], 2700, 1005 + 330 * row, 750, 315);
            QLineEdit* box = boxes[k];
            // textChanged also fires when the program sets the text, which is why Caja_Change
            // looks at filling_.
            connect(box, &QLineEdit::textChanged, this, [this, box] { Caja_Change(box); });
        }
    };
    makeBox(Alto, "Alto", 0, 0);
    makeBox(MargSup, "MargSup", 1, 0);
    makeBox(Ancho, "Ancho", 2, 0);
    makeBox(MargIzq, "MargIzq", 3, 0);
    makeBox(Lineas, "Lineas", 4, 1);

    Picture1 = new VistaPagina(this);
    PlaceTwips(Picture1, 3960, 210, 4020, 4230);

    Frame3 = new QGroupBox(this);
    PlaceTwips(Frame3, 120, 4560, 6600, 660);
    ColorByN = new QRadioButton(Frame3);
    ColorByN->setObjectName(QStringLiteral("ColorByN"));
    ColorFG = new QRadioButton(Frame3);
    ColorFG->setObjectName(QStringLiteral("ColorFG"));
    ColorBG = new QRadioButton(Frame3);
    ColorBG->setObjectName(QStringLiteral("ColorBG"));
    PlaceTwips(ColorByN, 150, 270, 2100, 315);
    PlaceTwips(ColorFG, 2300, 270, 2100, 315);
    PlaceTwips(ColorBG, 4450, 270, 2100, 315);

    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    PlaceTwips(cmdAceptar, 6825, 4740, 1155, 405);

    // activated comes only from a choice of the user, so setting the index in Form_Load does not
    // replace the stored layout with the standard one. It also comes when the same number is
    // picked again, which restores the standard layout.
    connect(TGra, qOverload<int>(&QComboBox::activated), this, [this] { TGra_Click(); });
    connect(bConfImpre, &QPushButton::clicked, this, &Dialimpr::bConfImpre_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &Dialimpr::cmdAceptar_Click);
}

// Takes only a path because GuardaConfiguracion calls it as its writer; the values come from the
// shared ParamImpresion, which must be up to date by then. An empty ErrorInfo means success.
ErrorInfo Dialimpr::Guardar(const QString& path)
{
    const files::TextResult r = files::writeLines1252(path, LineasImpre(Parametros().ParamImpresion));
    if (r.ok)
        return {};
    return {vt::vb::err::PathFileAccess, QStringLiteral("Dialimpr"), r.error};
}

void Dialimpr::Form_Load()
{
    setWindowTitle(Caption(0, 14, QStringLiteral("Opciones del Gráfico")));
    Frame1->setTitle(Caption(1, 14));
    lblTGra->setText(Caption(2, 14, QStringLiteral("Gráficas por Página")));
    chkAvanza->setText(Caption(3, 14, QStringLiteral("Avanzar Hoja")));
    bConfImpre->setText(Caption(4, 14));
    Frame2->setTitle(Caption(5, 14));
    for (int k = 1; k <= 4; ++k)
        opnP[k]->setText(Caption(5 + k, 14));
    const char* designs[5] = {"% Altura", "% Margen Sup.", "% Ancho", "% Margen Izq.", "Ancho Líneas"};
    for (int v = 0; v < 5; ++v)
        lblValor[v]->setText(Caption(10 + v, 14, QString::fromUtf8(designs[v])));
    Frame3->setTitle(Caption(15, 14));
    ColorByN->setText(Caption(16, 14));
    ColorFG->setText(Caption(17, 14));
    ColorBG->setText(Caption(18, 14));
    cmdAceptar->setText(Caption(0, 2, QStringLiteral("Aceptar")));

    const ParamImpresionT& p = Parametros().ParamImpresion;
    // From here to the reset below the boxes are only partly filled, and a redraw would mix old
    // and new values.
    filling_ = true;
    // A stored count outside 1 to 4 is brought to the nearest valid one, so that a row is
    // selected.
    TGra->setCurrentIndex(std::clamp<int>(p.NGraficas, 1, 4) - 1);
    chkAvanza->setChecked(p.Avanza != 0);
    auto n = [](qint16 v) { return vt::vb::CStr(static_cast<int>(v)); };
    for (int k = 1; k <= 4; ++k) {
        Alto[k]->setText(n(p.Alto[k - 1]));
        MargSup[k]->setText(n(p.MargSup[k - 1]));
        Ancho[k]->setText(n(p.Ancho[k - 1]));
        MargIzq[k]->setText(n(p.MargIzq[k - 1]));
        Lineas[k]->setText(n(p.Lineas[k - 1]));
    }
    ColorByN->setChecked(p.ColorByN != 0);
    ColorFG->setChecked(p.ColorFG != 0);
    ColorBG->setChecked(p.ColorBG != 0);
    // With none of the three checked, ColorFG is taken, so OK finds a mode chosen.
    if (!ColorByN->isChecked() && !ColorFG->isChecked() && !ColorBG->isChecked())
        ColorFG->setChecked(true);
    filling_ = false;
    // Dibuja depends on the count in TGra and on shown_, so it comes after both are settled.
    enableCharts(TGra->currentIndex() + 1);
    showChart(1);
    Dibuja();
}

void Dialimpr::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void Dialimpr::enableCharts(int n)
{
    for (int k = 1; k <= 4; ++k)
        opnP[k]->setEnabled(k <= n);
}

// Sets shown_, which Dibuja uses to mark the current chart; the preview changes only when the
// caller draws afterwards.
void Dialimpr::showChart(int k)
{
    shown_ = k;
    opnP[k]->setChecked(true);
    for (int i = 1; i <= 4; ++i) {
        for (auto* boxes : {&Alto, &MargSup, &Ancho, &MargIzq, &Lineas})
            (*boxes)[i]->setVisible(i == k);
    }
}

// Replaces the sizes and margins of the first n charts with the standard layout for n. The boxes
// of the charts beyond n keep their values, but the line width goes back to 1 for all four. Chart
// 1 is then shown, since the one shown before may no longer exist in the new count.
void Dialimpr::TGra_Click()
{
    const int n = TGra->currentIndex() + 1;
    enableCharts(n);
    ParamImpresionT standard;
    DisposicionEstandar(n, standard);
    filling_ = true;
    for (int k = 1; k <= n; ++k) {
        Alto[k]->setText(vt::vb::CStr(static_cast<int>(standard.Alto[k - 1])));
        MargSup[k]->setText(vt::vb::CStr(static_cast<int>(standard.MargSup[k - 1])));
        Ancho[k]->setText(vt::vb::CStr(static_cast<int>(standard.Ancho[k - 1])));
        MargIzq[k]->setText(vt::vb::CStr(static_cast<int>(standard.MargIzq[k - 1])));
    }
    for (int k = 1; k <= 4; ++k)
        Lineas[k]->setText(QStringLiteral("1"));
    filling_ = false;
    showChart(1);
    Dibuja();
}

void Dialimpr::opnP_Click(int k)
{
    showChart(k);
    Dibuja();
}

// Redraws only when the number typed is within range: 20 to 100 for a size, 0 to 80 for a margin.
// Dibuja rewrites the boxes, so a number still being typed must be left alone: the "5" on the way
// to "50" in a height is below 20 and waits for the next digit. The line width is in neither group
// and starts no redraw.
void Dialimpr::Caja_Change(QLineEdit* box)
{
    if (filling_)
        return;
    double v = 0;
    try {
        v = vt::vb::Val(box->text());
    } catch (const vt::vb::VbError&) {
        return;
    }
    bool size = false;
    for (int k = 1; k <= 4; ++k)
        size = size || box == Alto[k] || box == Ancho[k];
    bool margin = false;
    for (int k = 1; k <= 4; ++k)
        margin = margin || box == MargSup[k] || box == MargIzq[k];
    if ((size && v >= 20 && v <= 100) || (margin && v >= 0 && v <= 80))
        Dibuja();
}

void Dialimpr::Dibuja()
{
    const int n = TGra->currentIndex() + 1;
    QList<VistaPagina::Caja> boxes;
    // The flag is put back to its earlier value rather than cleared, so a caller that is itself
    // filling boxes would keep its protection.
    const bool was = filling_;
    filling_ = true;
    for (int k = 1; k <= n; ++k) {
        double alto = 0, sup = 0, ancho = 0, izq = 0;
        // The four are read in order, so a text that Val rejects leaves its own value and those
        // after it at 0.
        try {
            alto = vt::vb::Val(Alto[k]->text());
            sup = vt::vb::Val(MargSup[k]->text());
            ancho = vt::vb::Val(Ancho[k]->text());
            izq = vt::vb::Val(MargIzq[k]->text());
        } catch (const vt::vb::VbError&) {
        }
        const QRectF box = CajaVistaPrevia(alto, sup, ancho, izq, Parametros().Printer.Horizontal);
        // The texts are rewritten from the numbers, which can fire textChanged; without filling_
        // this would call Dibuja again from inside itself.
        Alto[k]->setText(vt::vb::CStr(alto));
        MargSup[k]->setText(vt::vb::CStr(sup));
        Ancho[k]->setText(vt::vb::CStr(ancho));
        MargIzq[k]->setText(vt::vb::CStr(izq));
        boxes.append({box, k == shown_});
    }
    filling_ = was;
    Picture1->setPage(Parametros().Printer.Horizontal, boxes);
}

// The printer and its orientation go into the shared parameters as soon as the printer dialog is
// accepted, without waiting for OK here. A cancelled choice changes nothing.
void Dialimpr::bConfImpre_Click()
{
    Impresora& printer = Parametros().Printer;
    ui::PrinterRequest request;
    request.setupOnly = true;
    request.landscape = printer.Horizontal;
    request.copies = printer.Copias;
    const std::optional<ui::PrinterChoice> choice = ui::current().choosePrinter(request);
    if (choice) {
        printer.Nombre = choice->printerName;
        printer.Horizontal = choice->landscape;
    }
    // The orientation may have turned the page, which changes both the sheet and the rectangles.
    Dibuja();
}

void Dialimpr::cmdAceptar_Click()
{
    ParamImpresionT& p = Parametros().ParamImpresion;
    try {
        const qint16 n = static_cast<qint16>(TGra->currentIndex() + 1);
        // Posicion starts again at 0 only when the number of charts per page changes; with the
        // same number it is kept.
        if (n != p.NGraficas)
            p.Posicion = 0;
        p.NGraficas = n;
        p.Avanza = chkAvanza->isChecked() ? 1 : 0;
        auto number = [](QLineEdit* box) { return vt::vb::CInt(TextoANumero(box->text())); };
        for (int k = 1; k <= 4; ++k) {
            p.Alto[k - 1] = number(Alto[k]);
            p.MargSup[k - 1] = number(MargSup[k]);
            p.Ancho[k - 1] = number(Ancho[k]);
            p.MargIzq[k - 1] = number(MargIzq[k]);
            p.Lineas[k - 1] = number(Lineas[k]);
        }
        // The colour modes are stored as Visual Basic truth values, -1 for true, while Avanza
        // above uses 1. Form_Load tests both against 0 and so reads either form.
        p.ColorByN = ColorByN->isChecked() ? -1 : 0;
        p.ColorFG = ColorFG->isChecked() ? -1 : 0;
        p.ColorBG = ColorBG->isChecked() ? -1 : 0;
    } catch (const vt::vb::VbError& e) {
        // An error without a source is reported under the dialog's own name. The dialog stays open
        // and the question about users is not asked.
        ReportError(objectName() + QStringLiteral(". Aceptar_Click()"),
                    {e.number(), e.source().isEmpty() ? objectName() : e.source(), e.description()});
        return;
    }
    const int opcion = DialConf::Pregunta();
    // Guardar reads ParamImpresion, so the fields must be assigned before this call. If the saving
    // fails, the dialog stays open.
    if (!GuardaConfiguracion(QStringLiteral("VTImpre.OMX"), opcion, &Dialimpr::Guardar,
                             objectName() + QStringLiteral(". Aceptar_Click()")))
        return;
    accept();
}

} // namespace vt
