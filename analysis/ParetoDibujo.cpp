#include "analysis/ParetoDibujo.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/Series.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

QString EtiquetaPareto(const DiagramaPareto& d, int i, bool etiquetasCosto, const LeyendaPareto& l)
{
    const int c = d.categoria(i);
    if (c == 0)
        return l.plegado;
    QString texto = c < l.descripciones.size() ? vb::Left(l.descripciones[c], 32) : QString();
    if (etiquetasCosto)
        texto += QStringLiteral(" (x") + vb::CStr(size_t(c) < l.costos.size() ? l.costos[size_t(c)] : 0.0) +
                 QStringLiteral(")");
    return texto;
}

void Rayas(const DiagramaPareto& d, int x1, int x2, int y1, int y2, bool escalaEntera, bool etiquetasCosto,
           const LeyendaPareto& l)
{
    draw::Target& t = Destino();
    const int K = d.K;
    const double w = K == 0 ? 0.0 : double(x2 - x1) / K;
    const auto monto = [&d](int i) { return size_t(i) < d.montos.size() ? d.montos[size_t(i)] : 0.0; };
    const double T = monto(0);

    DibujaMarco(x1 - 4, y1, x2 + 4, y2 + 2, 0, 5);
    QList<double> barras;
    double M = 1;
    for (int i = 0; i < K; ++i) {
        barras << monto(i);
        M = std::max(M, monto(i));
    }
    DibujaBarras(barras, x1, y1, x2, y2, K);
    if (escalaEntera)
        EscalaEntera(QStringLiteral("V"), 0, M, x1 - 10, y1, 0, y2 - 10, 9);
    else
        Escala(QStringLiteral("V"), 0, M, x1 - 10, y1, 0, y2 - 10, 9, 0);
    EscalaEntera(QStringLiteral("V"), 0, 100, x2 + 28, y1, 0, y2 - 10, 5);

    // The cumulative line and its guides.
    const auto Y = [&](double p) { return vb::Int(y1 + 5 + (y2 - y1 - 7) * (1 - p)); };
    const auto share = [T](double v) { return T == 0 ? 0.0 : v / T; };
    const auto X = [&](int j) { return RedondeaPar(x1 + (j + 0.5) * w); };
    const qint32 c12 = ColorGrafica(12);
    double C = 0;
    for (int i = 1; i <= K - 1; ++i) {
        C += monto(i);
        if (!(monto(i) > 0) || i > d.F)
            continue;
        FijaEstiloLinea(i == K - 1 ? draw::style::Solid : draw::style::Dot);
        t.Line(X(i), Y(share(C)), x2, Y(share(C)), c12);
        FijaEstiloLinea(draw::style::Dot);
        t.Line(X(i), Y(share(monto(i))), X(i), Y(share(C)), c12);
        FijaEstiloLinea(draw::style::Solid);
        if (monto(i + 1) > 0 && i < K - 1 && i < d.F)
            t.Line(X(i), Y(share(C)), X(i + 1), Y(share(C + monto(i + 1))), c12);
    }
    FijaEstiloLinea(draw::style::Solid);

    DibujaCaja(x1 - 30, y2 + 28, x2 + 24, 475, ColorGrafica(5), true);
    t.ForeColor = ColorGrafica(15);
    ImprimeIzq(x1, y2 + 7, l.total);
    for (int i = 1; i <= K - 1; ++i)
        ImprimeDer(vb::CInt(x1 + w * i + w / 2 + 6), y2 + 7, vb::Format(i, QStringLiteral("##")));

    t.ForeColor = ColorGrafica(10);
    for (int i = 1; i <= K - 1; ++i) {
        const int h = i > 10 ? 320 : 0;
        const int y = y2 + 14 + l.paso * (i > 10 ? i - 10 : i);
        ImprimeDer(x1 + h - 12, y, vb::Format(i, QStringLiteral("##.")));
        ImprimeIzq(x1 + h - 8, y, EtiquetaPareto(d, i, etiquetasCosto, l));
        ImprimeDer(x1 + h + 219, y, vb::Format(monto(i), QStringLiteral("#######0")));
        ImprimeDer(x1 + h + 264, y, vb::Format(share(monto(i)), QStringLiteral("##0.0%")));
    }
}

} // namespace vt
