#include "analysis/Plan105.h"

#include "analysis/Probabilidades.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Strings.h"

#include <cmath>
#include <cstring>

namespace vt {

namespace {

const QStringList& Niveles105()
{
    static const QStringList n = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
                                  QStringLiteral("I"),  QStringLiteral("II"), QStringLiteral("III")};
    return n;
}

// Position (from 1) of the character among the letters of the rows, 0 when
// it is none of them; `hasta` limits the letters (16 for code letters).
int PosicionLetra(char c, int hasta = 17)
{
    if (c == 0)
        return 0;
    const char* p = std::strchr(Letras105, c);
    const int i = p ? int(p - Letras105) + 1 : 0;
    return i <= hasta ? i : 0;
}

} // namespace

QString ArchivoTabla105(int etapa)
{
    switch (etapa) {
    case 1:
        return QStringLiteral("VT105B2T.OMX");
    case 2:
        return QStringLiteral("VT105C2R.OMX");
    default:
        return QStringLiteral("VT105A2N.OMX");
    }
}

Tablas105 LeeTablas105(const QString& carpeta, int etapa)
{
    Tablas105 t;
    t.letras = TablaArchivo::Lee(carpeta, ArchivoTabla105(0), LargoRegistro105);
    t.etapa = etapa == 1 || etapa == 2 ? TablaArchivo::Lee(carpeta, ArchivoTabla105(etapa), LargoRegistro105) : t.letras;
    return t;
}

double Tabla105(const TablaArchivo& tabla, const QString& item, int indiceLetra, int columnaAQL)
{
    int registro = 16 + indiceLetra;
    const int columna = 6 * columnaAQL + 1;
    const QByteArray campo = tabla.Campo(registro, columna, 1);
    const int p = PosicionLetra(campo.isEmpty() ? 0 : campo[0]);
    if (p > 0)
        registro = 16 + p;
    if (item == QLatin1String("TM"))
        return tabla.Numero(registro, 2, 5);
    if (item == QLatin1String("AC"))
        return tabla.Numero(registro, columna, 3);
    if (item == QLatin1String("RE"))
        return tabla.Numero(registro, columna + 3, 3);
    if (item == QLatin1String("EF"))
        return p > 0 ? p : indiceLetra;
    return 0;
}

Plan105 BuscaPlan105(PlanAtributos& a, const TablaArchivo& letras, const TablaArchivo& etapa)
{
    Plan105 plan;
    if (a.Lote < 2)
        a.Lote = 2;
    if (!Niveles105().contains(a.Nivel))
        a.Nivel = QStringLiteral("II");
    if (a.Etapa < 0 || a.Etapa > 2)
        a.Etapa = 0;
    if (a.AQL < 0.01F)
        a.AQL = 0.01F;
    if (a.TipoAtributo == 0) {
        plan.unidad = QStringLiteral("%Def");
        if (a.AQL > 10)
            a.AQL = 10;
    } else if (a.TipoAtributo == 1) {
        plan.unidad = QStringLiteral("DHU");
        if (a.AQL > 1000)
            a.AQL = 1000;
    }
    plan.lote = a.Lote;
    plan.nivel = a.Nivel;
    plan.etapa = a.Etapa;
    plan.tipo = a.TipoAtributo;
    plan.formatoAQL = a.AQL < 0.1F   ? QStringLiteral("0.000")
                      : a.AQL < 1.0F ? QStringLiteral("0.00")
                      : a.AQL < 10.F ? QStringLiteral("0.0")
                                     : QStringLiteral("0");

    // Code letter: the first row whose bound reaches the batch.
    const int columnaNivel = 11 + 5 * int(Niveles105().indexOf(a.Nivel));
    char letra = 0;
    bool hay = false;
    for (int r = 1; r <= 15 && !hay; ++r) {
        if (letras.Numero(r, 1, 10) >= a.Lote) {
            hay = true;
            const QByteArray c = letras.Campo(r, columnaNivel, 1);
            letra = c.isEmpty() ? 0 : c[0];
        }
    }
    plan.indiceLetra = PosicionLetra(letra, 16);
    // A batch above the last bound has no plan: judging it by letter A's
    // plan would accept a large batch on a sample of two.
    if (!hay || plan.indiceLetra == 0) {
        plan.sinPlan = true;
        return plan;
    }
    plan.letra = QChar::fromLatin1(letra);

    for (int j = 1; j <= 26 && plan.columnaAQL == 0; ++j) {
        const float v = float(letras.Numero(16, 6 * j + 1, 6));
        if (v >= a.AQL) {
            plan.columnaAQL = j;
            a.AQL = v;
        }
    }
    if (plan.columnaAQL == 0) {
        plan.sinPlan = true;
        return plan;
    }
    plan.aql = a.AQL;

    plan.indiceEfectivo = int(Tabla105(etapa, QStringLiteral("EF"), plan.indiceLetra, plan.columnaAQL));
    plan.letraEfectiva = QChar::fromLatin1(Letras105[plan.indiceEfectivo - 1]);
    const double n = Tabla105(etapa, QStringLiteral("TM"), plan.indiceEfectivo, plan.columnaAQL);
    plan.n = n < a.Lote ? qint32(std::max(0.0, n)) : a.Lote;
    plan.ac = int(Tabla105(etapa, QStringLiteral("AC"), plan.indiceLetra, plan.columnaAQL));
    plan.re = int(Tabla105(etapa, QStringLiteral("RE"), plan.indiceLetra, plan.columnaAQL));
    return plan;
}

void ConteoAtributos::agrega(const QVariant& valor, bool textos)
{
    if (valor.isNull() || !valor.isValid())
        return;
    ++unidades;
    if (textos) {
        const QString t = valor.toString();
        if (t.startsWith(u'R', Qt::CaseInsensitive))
            defectos += 1;
    } else {
        defectos += TextoANumero(valor.toString());
    }
}

Juicio Juzga105(const Plan105& plan, const ConteoAtributos& c)
{
    Juicio j;
    j.faltan = std::max<qint64>(0, plan.n - c.unidades);
    if (c.defectos > plan.re - 1) {
        j.veredicto = Veredicto::Rechazado;
    } else if (c.unidades >= plan.n) {
        j.veredicto = Veredicto::Aceptado;
        if (c.defectos > plan.ac)
            j.segundaLinea = plan.etapa == 0 ? 31 : plan.etapa == 2 ? 32 : 0;
    } else {
        j.veredicto = Veredicto::Faltan;
    }
    return j;
}

bool TieneCurva105(const Plan105& plan)
{
    if (plan.sinPlan)
        return false;
    return (plan.tipo == 0 && plan.aql <= 10) || plan.tipo == 1;
}

namespace {

double Pa105(const Plan105& plan, double calidad, const std::vector<double>& coef)
{
    return plan.tipo == 0 ? BinomialAcum(plan.n, plan.ac, calidad / 100, coef) : PoissonAcum(plan.n, plan.ac, calidad);
}

} // namespace

std::vector<PuntoOC> CurvaOC105(const Plan105& plan)
{
    std::vector<PuntoOC> v;
    if (!TieneCurva105(plan))
        return v;
    const std::vector<double> coef = CoeficientesBinomiales(plan.n, plan.ac);
    const double fin = 8.0 * plan.aql;
    v.reserve(281);
    for (int i = 0; i <= 280; ++i) {
        const double x = fin * i / 280;
        v.push_back({x, Pa105(plan, x, coef)});
    }
    return v;
}

std::array<PuntoOC, 5> TablaOC105(const Plan105& plan)
{
    std::array<PuntoOC, 5> t{};
    if (!TieneCurva105(plan))
        return t;
    const std::vector<double> coef = CoeficientesBinomiales(plan.n, plan.ac);
    const double f[5] = {0.5, 1, 2, 4, 8};
    for (int k = 0; k < 5; ++k) {
        const double x = f[k] * plan.aql;
        t[std::size_t(k)] = {x, Pa105(plan, x, coef)};
    }
    return t;
}

} // namespace vt
