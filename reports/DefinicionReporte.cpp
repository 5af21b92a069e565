#include "reports/DefinicionReporte.h"

#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <algorithm>

namespace vt {

namespace {

// A whole number item: read with "." as the runtime reads numbers, rounded
// as its whole numbers are, 6 beyond them.
template <typename Lector>
int Entero(Lector& in)
{
    return vb::CInt(vb::Val(in.InputItem()));
}

template <typename Lector>
DefinicionReporte Lee(Lector& in)
{
    DefinicionReporte d;
    for (;;) {
        const QString tag = in.InputItem();
        if (tag == QLatin1String("[FIN]"))
            break;
        if (tag == QLatin1String("[TITULOS]")) {
            in.InputItem();
            for (QString& t : d.titulos)
                t = in.InputItem();
        } else if (tag == QLatin1String("[CONSULTA]")) {
            d.consulta = in.InputItem();
        } else if (tag == QLatin1String("[COLUMNAS]")) {
            d.agrupa = in.InputItem() == QLatin1String("S");
            in.InputItem();
            d.totales = in.InputItem() == QLatin1String("S");
            const int n = Entero(in);
            d.columnas.clear();
            for (int i = 0; i < n; ++i) {
                ColumnaDefinicion c;
                c.renglon = Entero(in);
                c.expresion = in.InputItem();
                if (d.totales)
                    c.total = in.InputItem();
                d.columnas << c;
            }
        }
        // Any other tag is skipped by itself.
    }
    return d;
}

} // namespace

ColumnaDefinicion::Tipo ColumnaDefinicion::tipo() const
{
    if (expresion.startsWith(QLatin1Char('=')))
        return Tipo::Calculada;
    if (expresion.startsWith(QLatin1String("SPC")))
        return Tipo::Espacios;
    if (expresion.startsWith(QLatin1String("LEFT$(")))
        return Tipo::Izquierda;
    return Tipo::Campo;
}

QString ColumnaDefinicion::campo() const
{
    switch (tipo()) {
    case Tipo::Espacios:
        return QString();
    case Tipo::Izquierda:
        // From the 7th character up to the last 4: "LEFT$(" field ",dd)".
        return expresion.mid(6, std::max<qsizetype>(0, expresion.size() - 10));
    case Tipo::Calculada: {
        const qsizetype at = expresion.indexOf(QLatin1Char('@'));
        return at < 0 ? QString() : expresion.mid(at + 1, 5);
    }
    case Tipo::Campo:
        break;
    }
    return expresion;
}

int ColumnaDefinicion::cuenta() const
{
    try {
        switch (tipo()) {
        case Tipo::Espacios:
            return std::max<int>(0, vb::CInt(vb::Val(expresion.mid(3))));
        case Tipo::Izquierda:
            return std::max<int>(0, vb::CInt(vb::Val(expresion.right(3).left(2))));
        default:
            return 0;
        }
    } catch (const vb::VbError&) {
        // A count beyond the whole numbers prints no cell.
        return 0;
    }
}

int DefinicionReporte::renglones() const
{
    int n = 0;
    for (const ColumnaDefinicion& c : columnas)
        n = std::max(n, c.renglon);
    return n;
}

QString RutaDefinicionReporte(const QString& nombre)
{
    return Globales().RutaApp + QStringLiteral("_Reports/") + nombre + QStringLiteral("RPT.PRO");
}

DefinicionReporte LeeDefinicionReporte(const QString& ruta)
{
    vb::VbFile f;
    f.Open(ruta, vb::OpenMode::Input);
    DefinicionReporte d = Lee(f);
    f.Close();
    return d;
}

DefinicionReporte LeeDefinicionReporteTexto(const QString& texto)
{
    vb::InputBuffer in(texto);
    return Lee(in);
}

} // namespace vt
