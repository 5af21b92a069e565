#include "core/config/ParamImpresion.h"

#include "core/config/ParamGrafica.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>

namespace vt {

LecturaConf LeeImpre(const QString& path, ParamImpresionT& p)
{
    return conf::ReadFile(path, [&p](conf::ItemReader& in) {
        qint16 n = p.NGraficas;
        in.int16(n, QStringLiteral("NGraficas"));
        // A count outside 1 to 4 would index past the four charts.
        if (n < 1 || n > 4)
            vt::vb::Raise(vt::vb::err::Subscript);
        p.NGraficas = n;
        in.int16(p.Avanza, QStringLiteral("Avanza"));
        for (int k = 0; k < n; ++k) {
            in.int16(p.Alto[k], QStringLiteral("Alto"));
            in.int16(p.MargSup[k], QStringLiteral("MargSup"));
            in.int16(p.Ancho[k], QStringLiteral("Ancho"));
            in.int16(p.MargIzq[k], QStringLiteral("MargIzq"));
            in.int16(p.Lineas[k], QStringLiteral("Lineas"));
        }
        in.int16(p.ColorByN, QStringLiteral("ColorByN"));
        in.int16(p.ColorFG, QStringLiteral("ColorFG"));
        in.int16(p.ColorBG, QStringLiteral("ColorBG"));
    });
}

QStringList LineasImpre(const ParamImpresionT& p)
{
    auto n = [](qint16 v) { return conf::Number(static_cast<qint32>(v)); };
    QStringList out{n(p.NGraficas), n(p.Avanza)};
    for (int k = 0; k < std::clamp<int>(p.NGraficas, 0, 4); ++k)
        out << n(p.Alto[k]) << n(p.MargSup[k]) << n(p.Ancho[k]) << n(p.MargIzq[k]) << n(p.Lineas[k]);
    out << n(p.ColorByN) << n(p.ColorFG) << n(p.ColorBG);
    return out;
}

void DisposicionEstandar(int n, ParamImpresionT& p)
{
    struct Box {
        qint16 alto, sup, ancho, izq;
    };
    static const QList<QList<Box>> standard = {
        {{90, 5, 90, 5}},
        {{45, 4, 92, 4}, {45, 51, 92, 4}},
        {{30, 3, 94, 3}, {30, 35, 94, 3}, {30, 67, 94, 3}},
        {{45, 4, 45, 4}, {45, 4, 45, 51}, {45, 51, 45, 4}, {45, 51, 45, 51}},
    };
    if (n < 1 || n > 4)
        return;
    const QList<Box>& boxes = standard[n - 1];
    for (int k = 0; k < n; ++k) {
        p.Alto[k] = boxes[k].alto;
        p.MargSup[k] = boxes[k].sup;
        p.Ancho[k] = boxes[k].ancho;
        p.MargIzq[k] = boxes[k].izq;
    }
    p.Lineas.fill(1);
}

QRectF CajaVistaPrevia(double& alto, double& margSup, double& ancho, double& margIzq, bool horizontal)
{
    const double pageW = horizontal ? 11 : 8.5;
    const double pageH = horizontal ? 8.5 : 11;
    double h = std::clamp(alto / 100, 0.2, 1.0);
    double w = std::clamp(ancho / 100, 0.2, 1.0);
    double top = std::clamp(margSup / 100, 0.0, 0.8);
    double left = std::clamp(margIzq / 100, 0.0, 0.8);
    if (h + top > 1)
        top = 1 - h;
    if (w + left > 1)
        left = 1 - w;
    alto = vt::vb::Round(h * 100);
    ancho = vt::vb::Round(w * 100);
    margSup = vt::vb::Round(top * 100);
    margIzq = vt::vb::Round(left * 100);
    const QPointF from(0.25 + left * (pageW - 0.5), 0.25 + top * (pageH - 0.5));
    const QPointF to(0.25 + (left + w) * (pageW - 0.5), 0.25 + (top + h) * (pageH - 0.5));
    return QRectF(from, to);
}

void MapeaGrafica(const ParamImpresionT& p, int k, Impresora& printer)
{
    using vt::vb::Divide;
    const int i = k - 1;
    if (i < 0 || i > 3)
        vt::vb::Raise(vt::vb::err::Subscript);
    printer.ScaleHeight = Divide(48000, p.Alto[i]);
    printer.ScaleWidth = Divide(64000, p.Ancho[i]);
    printer.ScaleTop = Divide(-480.0 * p.MargSup[i], p.Alto[i]);
    printer.ScaleLeft = Divide(-640.0 * p.MargIzq[i], p.Ancho[i]);
    printer.DrawWidth = p.Lineas[i] < 2 ? 1 : p.Lineas[i];
}

bool InitImpre()
{
    EstadoParametros& s = Parametros();
    ParamImpresionT& p = s.ParamImpresion;
    Impresora& printer = s.Printer;
    try {
        if (p.Posicion == 0 || p.Posicion == p.NGraficas) {
            ui::PrinterRequest request;
            request.landscape = printer.Horizontal;
            request.copies = printer.Copias;
            const std::optional<ui::PrinterChoice> choice = ui::current().choosePrinter(request);
            if (!choice)
                return false;
            printer.Nombre = choice->printerName;
            printer.Archivo = choice->outputFile;
            printer.Horizontal = choice->landscape;
            if (choice->copies != printer.Copias)
                printer.Copias = choice->copies;
        }
        p.Posicion = static_cast<qint16>(p.Posicion + 1);
        if (p.Posicion > p.NGraficas)
            p.Posicion = 1;
        MapeaGrafica(p, p.Posicion, printer);
        return true;
    } catch (const vt::vb::VbError& e) {
        ReportError(QStringLiteral("Module1. InitImpre."), conf::FromVbError(e), QStringLiteral("\n"));
        return false;
    }
}

} // namespace vt
