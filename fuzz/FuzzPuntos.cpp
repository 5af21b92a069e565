// The chart's point tools and alarm messages over stored log books, typed
// filters and any rows: the stage marker's toggle, the filter that drops a
// point's rows, and the message of every window's variant.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "charts/AlarmaGrafica.h"
#include "charts/HerramientasPunto.h"
#include "core/Globales.h"
#include "core/TextoBitacora.h"

#include <cstdlib>

namespace vt::fuzz {

namespace {

int Marcas(const QString& texto, const QString& columna)
{
    int n = 0;
    for (qsizetype p = BuscaEtiquetaColumna(texto, QLatin1Char('*'), columna); p >= 0;
         p = BuscaEtiquetaColumna(texto, QLatin1Char('*'), columna, p + 1))
        ++n;
    return n;
}

} // namespace

// Parts: a stored log book, a typed filter, and bytes that make the rows
// (one a byte: 0xFF an empty value), the subgroup size, the point and the
// alarm words.
int PuntosGrafica(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 3);
    const QString texto = QString::fromUtf8(parts.value(0));
    const QString filtro = QString::fromUtf8(parts.value(1));
    const QByteArray bytes = parts.value(2);

    // The marker comes or goes as a whole name, exactly once.
    for (const QString& col : {QStringLiteral("DIAM"), QStringLiteral("D")}) {
        const int antes = Marcas(texto, col);
        const int despues = Marcas(AlternaMarcaEtapa(texto, col), col);
        if (despues != (antes > 0 ? antes - 1 : 1))
            std::abort();
    }
    if (!FiltroSinFilas(filtro, {3, 1}).contains(QStringLiteral("N not in(3,1"), Qt::CaseInsensitive))
        std::abort();

    Globales().IdiomaActual = 2;
    FilasCarta f;
    std::vector<QString> periodos;
    std::vector<QVariant> crudos;
    for (qsizetype i = 3; i < bytes.size() && i < 400; ++i) {
        const quint8 b = quint8(bytes[i]);
        f.agrega(qint32(i), 46000 + i / 24.0, b == 0xFF ? std::nullopt : std::optional<double>(b / 7.0),
                 i % 5 == 0 ? texto.left(200) : QString(), 1, QStringLiteral("op"));
        periodos.push_back(QString(QChar(u'A' + b % 3)));
        crudos.push_back(b % 4 == 0 ? QVariant(filtro.left(10)) : QVariant(b));
    }
    EntradaAlarma e;
    e.filas = &f;
    e.columna = QStringLiteral("DIAM");
    e.n = bytes.size() > 0 ? quint8(bytes[0]) % 6 + 1 : 1;
    e.punto = bytes.size() > 1 ? quint8(bytes[1]) % 90 : 1;
    const qint32 w = bytes.size() > 2 ? qint32(quint8(bytes[2])) * 0x203 : 0;
    e.palabras = {w, w >> 3, w >> 5};
    e.periodos = periodos;
    e.crudos = crudos;
    e.tamanos.assign(crudos.size(), QVariant(50));
    e.tipGra = QStringLiteral("ATP");
    e.texto = [](int, int) { return QStringLiteral("t"); };
    const std::vector<qsizetype> conValor = PosicionesConValor(f);
    for (VentanaAlarma v : {VentanaAlarma::GrVar, VentanaAlarma::Group, VentanaAlarma::EWMA, VentanaAlarma::Gr3D,
                            VentanaAlarma::ArcoIris, VentanaAlarma::MinMax, VentanaAlarma::GrAtr}) {
        e.ventana = v;
        e.conValor = v == VentanaAlarma::GrVar ? &conValor : nullptr;
        e.clase = v == VentanaAlarma::GrAtr && e.n % 2 ? QStringLiteral("D") : QStringLiteral("A");
        const MensajeAlarma m = ComponeAlarma(e);
        // A message is of one of the chart's rows.
        if (m.error == 0 && f.posicion(m.nReg) < 0)
            std::abort();
        (void)FilasDelPunto(f, e.n, e.punto);
    }
    return 0;
}

} // namespace vt::fuzz
