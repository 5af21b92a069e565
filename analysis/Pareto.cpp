#include "analysis/Pareto.h"

#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "core/Utilidades.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vt {

LimitesEspIndice::LimitesEspIndice(const HistEspecificacionesT& hist, int index)
{
    const int n = hist.usadas(index);
    fechas_.reserve(size_t(n));
    for (int r = 1; r <= n; ++r)
        fechas_.push_back(hist.fila(index, r).FechaVigor);
    std::sort(fechas_.begin(), fechas_.end());
    fechas_.erase(std::unique(fechas_.begin(), fechas_.end()), fechas_.end());
    // The limits at each date where the history changes come from the
    // lookups themselves, so that the set in force and the "no row" values
    // stay theirs; between two such dates nothing else can change.
    for (double d : fechas_) {
        inf_.push_back(LInfEspEnFecha(hist, index, d));
        sup_.push_back(LSupEspEnFecha(hist, index, d));
    }
    const double antes = fechas_.empty() ? 0.0 : fechas_.front() - 1.0;
    infAntes_ = LInfEspEnFecha(hist, index, antes);
    supAntes_ = LSupEspEnFecha(hist, index, antes);
}

void LimitesEspIndice::en(double fecha, double& inferior, double& superior, double* hasta) const
{
    const auto it = std::upper_bound(fechas_.begin(), fechas_.end(), fecha);
    if (hasta)
        *hasta = it == fechas_.end() ? std::numeric_limits<double>::infinity() : *it;
    if (it == fechas_.begin()) {
        inferior = infAntes_;
        superior = supAntes_;
        return;
    }
    const size_t k = size_t(it - fechas_.begin()) - 1;
    inferior = inf_[k];
    superior = sup_[k];
}

bool CaracteristicaElegida(const QString& caractSelec, const QString& nombre)
{
    return caractSelec.contains(QLatin1Char('_') + nombre + QLatin1Char('?'));
}

bool FueraDeEspecificacion(double valor, QChar lados, double inferior, double superior)
{
    switch (lados.unicode()) {
    case 'B': return valor < inferior || valor > superior;
    case 'S': return valor > superior;
    case 'I': return valor < inferior;
    default: return false;
    }
}

double ValorPareto(const QVariant& v, QChar tipo)
{
    if (v.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    if (tipo.toUpper() == QLatin1Char('D')) {
        const QString t = v.toString();
        return !t.isEmpty() && t.at(0).toUpper() == QLatin1Char('R') ? 1.0 : 0.0;
    }
    // A stored number is read as it is: the same value its text gives back
    // (the text is the shortest form that reads back exactly).
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt: return v.toDouble(); // Qt form: a stored number
    default: return TextoANumero(v.toString());
    }
}

namespace {

// How many values of [v, fin) lie outside the limits on the given sides.
// NaN (a Null) compares false both ways and counts nothing.
double CuentaFuera(const double* v, const double* fin, QChar lados, double inf, double sup)
{
    size_t n = 0;
    switch (lados.unicode()) {
    case 'B':
        for (; v != fin; ++v)
            n += size_t((*v < inf) | (*v > sup));
        break;
    case 'S':
        for (; v != fin; ++v)
            n += size_t(*v > sup);
        break;
    case 'I':
        for (; v != fin; ++v)
            n += size_t(*v < inf);
        break;
    default: break;
    }
    return double(n);
}

} // namespace

std::vector<double> CuentaPareto(const std::vector<double>& fechas, const std::vector<ColumnaPareto>& columnas,
                                 int numCaracteristicas, const QString& tpar, const HistEspecificacionesT& hist)
{
    std::vector<double> montos(size_t(std::max(0, numCaracteristicas)) + 1, 0.0);
    const bool totales = tpar == QLatin1String("T");
    // A sheet read in date order lets each stretch of rows under one set of
    // limits be counted by a plain loop; any other order looks the limits
    // up row by row.
    const bool ordenadas = std::is_sorted(fechas.begin(), fechas.end());
    for (const ColumnaPareto& c : columnas) {
        if (c.indice < 1 || c.indice > numCaracteristicas)
            continue;
        const QChar tipo = c.tipo.toUpper();
        if (tipo == QLatin1Char('L'))
            continue;
        const bool porEspec = tipo == QLatin1Char('V') || (tipo == QLatin1Char('A') && !totales) ||
                              (tipo != QLatin1Char('A') && tipo != QLatin1Char('D') && !totales);
        const size_t n = std::min(c.valores.size(), fechas.size());
        const double* v = c.valores.data();
        double suma = 0;
        if (tipo == QLatin1Char('D')) {
            for (size_t r = 0; r < n; ++r)
                if (v[r] > 0)
                    suma += 1;
        } else if (tipo == QLatin1Char('A') && totales) {
            for (size_t r = 0; r < n; ++r)
                if (!std::isnan(v[r]))
                    suma += vb::Int(v[r]);
        } else if (porEspec) {
            const LimitesEspIndice limites(hist, c.indice);
            double inf = 0, sup = 0;
            if (ordenadas) {
                for (size_t r = 0; r < n;) {
                    double hasta = 0;
                    limites.en(fechas[r], inf, sup, &hasta);
                    const size_t fin = size_t(std::lower_bound(fechas.begin() + qsizetype(r), fechas.begin() + qsizetype(n), hasta) - fechas.begin());
                    suma += CuentaFuera(v + r, v + fin, c.lados, inf, sup);
                    r = fin;
                }
            } else {
                for (size_t r = 0; r < n; ++r) {
                    limites.en(fechas[r], inf, sup);
                    suma += CuentaFuera(v + r, v + r + 1, c.lados, inf, sup);
                }
            }
        }
        montos[size_t(c.indice)] += suma;
        montos[0] += suma;
    }
    return montos;
}

int ClavesPareto::suma(const QString& categoria, double monto)
{
    auto it = posicion.constFind(categoria);
    int p = 0;
    if (it == posicion.constEnd()) {
        claves << categoria;
        montos.push_back(monto);
        p = int(claves.size()) - 1;
        posicion.insert(categoria, p);
    } else {
        p = *it;
        montos[size_t(p)] += monto;
    }
    montos[0] += monto;
    return p;
}

double FechaPareto(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return vb::ToDate(v.toDateTime());
    case QMetaType::QDate: return vb::ToDate(v.toDate());
    case QMetaType::QString: return vb::CDate(v.toString());
    default: return v.toDouble(); // Qt form: a stored date number, no text is read
    }
}

QString CategoriaPareto(const QVariant& clave, bool esFecha, int a, int b)
{
    const qsizetype largo = std::max(0, b - a + 1);
    if (a < 1)
        return vb::Mid(QString(), a, largo);  // the runtime's own error
    if (esFecha) {
        const double f = FechaPareto(clave);
        const int partes[] = {vb::Year(f), vb::Month(f), vb::Day(f)};
        char16_t texto[10];
        int y = partes[0];
        for (int i = 3; i >= 0; --i, y /= 10)
            texto[i] = char16_t(u'0' + y % 10);
        texto[4] = texto[7] = u'-';
        texto[5] = char16_t(u'0' + partes[1] / 10), texto[6] = char16_t(u'0' + partes[1] % 10);
        texto[8] = char16_t(u'0' + partes[2] / 10), texto[9] = char16_t(u'0' + partes[2] % 10);
        return QStringView(texto, 10).mid(std::min<qsizetype>(a - 1, 10), largo).toString();
    }
    // The trimmed text followed by 20 blanks, of which characters a to b,
    // built without the intermediate texts: a million rows pass here.
    const QString valor = clave.toString();
    QStringView t(valor);
    while (!t.isEmpty() && t.front() == u' ')
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    const qsizetype desde = a - 1;
    const qsizetype total = t.size() + 20;
    if (desde >= total || largo == 0)
        return QString();
    const qsizetype n = std::min(largo, total - desde);
    QString out;
    out.reserve(n);
    if (desde < t.size())
        out += t.mid(desde, std::min(n, t.size() - desde));
    out.resize(n, QLatin1Char(' '));
    return out;
}

namespace {

// The serial count, for dates and for keys that are not all texts.
ClavesPareto CuentaClavesSerie(const std::vector<QVariant>& claves, const std::vector<QVariant>& valores, bool esFecha,
                               int a, int b, QChar tipoValor)
{
    ClavesPareto k;
    // A key text met before goes straight to its category: most rows then
    // cost one lookup and build no text.
    QHash<QString, int> porTexto;
    const QMetaType texto = QMetaType::fromType<QString>();
    const size_t n = std::min(claves.size(), valores.size());
    for (size_t r = 0; r < n; ++r) {
        const QVariant& clave = claves[r];
        if (valores[r].isNull() || clave.isNull())
            continue;
        const double monto = MontoFila(valores[r], tipoValor);
        if (esFecha || clave.metaType() != texto) {
            k.suma(CategoriaPareto(clave, esFecha, a, b), monto);
            continue;
        }
        const QString& t = *static_cast<const QString*>(clave.constData());
        const auto it = porTexto.constFind(t);
        if (it != porTexto.constEnd()) {
            k.montos[size_t(*it)] += monto;
            k.montos[0] += monto;
        } else {
            porTexto.insert(t, k.suma(CategoriaPareto(clave, false, a, b), monto));
        }
    }
    return k;
}

// Key texts already met, by hash. A place keeps where its text's characters
// are, so that a row whose text shares them (the usual case: a sheet's
// repeated texts) is found without reading another row or comparing
// characters, and the place a row will look at can be fetched ahead.
class TextosVistos
{
public:
    int busca(const QString& t, quint32 h) const
    {
        if (lugares_.empty())
            return -1;
        const QChar* d = t.constData();
        const qsizetype largo = t.size();
        for (size_t i = h & mascara_;; i = (i + 1) & mascara_) {
            const Lugar& l = lugares_[i];
            if (!l.texto)
                return -1;
            if (l.hash == h && l.largo == largo
                && (l.datos == d || std::equal(d, d + largo, l.datos)))
                return l.categoria;
        }
    }
    void anticipa(quint32 h) const
    {
        if (!lugares_.empty())
            __builtin_prefetch(&lugares_[h & mascara_]);
    }
    void agrega(const QString* t, quint32 h, int categoria)
    {
        if ((usados_ + 1) * 2 > lugares_.size())
            crece();
        for (size_t i = h & mascara_;; i = (i + 1) & mascara_)
            if (!lugares_[i].texto) {
                lugares_[i] = Lugar{t, t->constData(), t->size(), h, categoria};
                ++usados_;
                return;
            }
    }

private:
    struct Lugar {
        const QString* texto = nullptr;
        const QChar* datos = nullptr;
        qsizetype largo = 0;
        quint32 hash = 0;
        int categoria = 0;
    };
    void crece()
    {
        std::vector<Lugar> viejos(std::max<size_t>(1024, lugares_.size() * 2));
        viejos.swap(lugares_);
        mascara_ = lugares_.size() - 1;
        usados_ = 0;
        for (const Lugar& l : viejos)
            if (l.texto)
                agrega(l.texto, l.hash, l.categoria);
    }
    std::vector<Lugar> lugares_;
    size_t mascara_ = 0, usados_ = 0;
};

} // namespace

ClavesPareto CuentaClaves(const std::vector<QVariant>& claves, const std::vector<QVariant>& valores, bool esFecha,
                          int a, int b, QChar tipoValor)
{
    const size_t n = std::min(claves.size(), valores.size());
    const QMetaType texto = QMetaType::fromType<QString>();
    if (esFecha || n < 20000)
        return CuentaClavesSerie(claves, valores, esFecha, a, b, tipoValor);
    // Amounts and key hashes, most of the work, are made on all the cores;
    // categories and sums then follow the rows in order, as the serial
    // count adds them, so every total keeps its bits.
    std::vector<double> montos(n);
    std::vector<quint32> hashes(n);
    std::vector<signed char> clase(n); // 1 counted, 0 Null, -1 not a text key
    const size_t bloques = BloquesPara(n, 4096);
    std::vector<size_t> filaError(bloques, n);
    std::vector<std::exception_ptr> errores(bloques);
    EnBloques(n, 4096, [&](size_t bloque, size_t desde, size_t hasta) {
        for (size_t r = desde; r < hasta; ++r) {
            const QVariant& clave = claves[r];
            if (valores[r].isNull() || clave.isNull()) {
                clase[r] = 0;
                continue;
            }
            if (clave.metaType() != texto) {
                clase[r] = -1;
                continue;
            }
            try {
                montos[r] = MontoFila(valores[r], tipoValor);
            } catch (...) {
                // The serial count stops at the first row that cannot give
                // an amount; the rows before it are still counted first.
                filaError[bloque] = r;
                errores[bloque] = std::current_exception();
                return;
            }
            clase[r] = 1;
            hashes[r] = quint32(qHash(*static_cast<const QString*>(clave.constData()), 0));
        }
    });
    if (std::find(clase.begin(), clase.end(), -1) != clase.end())
        return CuentaClavesSerie(claves, valores, esFecha, a, b, tipoValor);
    size_t primerError = n;
    std::exception_ptr error;
    for (size_t i = 0; i < bloques && !error; ++i)
        if (errores[i]) {
            primerError = filaError[i];
            error = errores[i];
        }
    ClavesPareto k;
    TextosVistos vistos;
    constexpr size_t kAdelanto = 8;
    for (size_t r = 0; r < n; ++r) {
        if (r == primerError)
            std::rethrow_exception(error);
        if (r + kAdelanto < n)
            vistos.anticipa(hashes[r + kAdelanto]);
        if (clase[r] != 1)
            continue;
        const QString& t = *static_cast<const QString*>(claves[r].constData());
        const int c = vistos.busca(t, hashes[r]);
        if (c >= 0) {
            k.montos[size_t(c)] += montos[r];
            k.montos[0] += montos[r];
        } else {
            vistos.agrega(&t, hashes[r], k.suma(CategoriaPareto(claves[r], false, a, b), montos[r]));
        }
    }
    return k;
}

QString ColumnaClaveEfectiva(const QString& colC, QChar tipoColumna, const QString& nombreColumna,
                             const QStringList& nombres)
{
    const QChar t = tipoColumna.toUpper();
    if (t != QLatin1Char('V') && t != QLatin1Char('A'))
        return nombreColumna;
    static const QStringList fijas{QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR"),
                                   QStringLiteral("BITACORA")};
    if (fijas.contains(colC) || nombres.contains(colC))
        return colC;
    return nombres.isEmpty() ? colC : nombres.first();
}

void LimitaGrupo(qint16& a, qint16& b)
{
    if (a < 1)
        a = 1;
    if (b > 14)
        b = 14;
}

double MontoFila(const QVariant& valor, QChar tipoColumna)
{
    const QChar t = tipoColumna.toUpper();
    if (t != QLatin1Char('V') && t != QLatin1Char('A'))
        return 1;
    if (valor.typeId() == QMetaType::QString)
        return vb::CDbl(valor.toString());
    bool ok = false;
    const double d = valor.toDouble(&ok); // Qt form: a numeric variant, no text is read
    if (!ok)
        vb::Raise(vb::err::TypeMismatch);
    return d;
}

namespace {

// Sorts positions 1 to n descending and folds; `d.montos` holds the
// amounts to sort (element 0 the total).
void OrdenaYPliega(DiagramaPareto& d, int F)
{
    const int n = int(d.montos.size()) - 1;
    d.F = F;
    d.orden.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        d.orden[size_t(i)] = i;
    auto& m = d.montos;
    // The exchange sort's outer pass i settles position i; later passes
    // never touch it, so F passes fix every drawn position exactly as the
    // whole sort would, ties included.
    const int pasos = std::min(F, n - 1);
    for (int i = 1; i <= pasos; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (m[size_t(j)] > m[size_t(i)]) {
                std::swap(m[size_t(i)], m[size_t(j)]);
                std::swap(d.orden[size_t(i)], d.orden[size_t(j)]);
            }
    if (F >= 1 && n > F) {
        double mayor = m[size_t(F) + 1];
        for (int j = F + 2; j <= n; ++j)
            mayor = std::max(mayor, m[size_t(j)]);
        if (mayor > 0) {
            for (int j = F + 1; j <= n; ++j)
                m[size_t(F)] += m[size_t(j)];
            d.plegado = true;
        }
    }
    d.K = 1;
    for (int i = 1; i <= std::min(F, n); ++i)
        if (m[size_t(i)] > 0)
            ++d.K;
}

} // namespace

DiagramaPareto AcumulaN(const std::vector<double>& crudos, int F)
{
    DiagramaPareto d;
    d.montos = crudos.empty() ? std::vector<double>{0.0} : crudos;
    OrdenaYPliega(d, F);
    return d;
}

DiagramaPareto AcumulaC(const std::vector<double>& crudos, const std::vector<double>& costos, int F)
{
    DiagramaPareto d;
    d.montos = crudos.empty() ? std::vector<double>{0.0} : crudos;
    d.montos[0] = 0;
    for (size_t i = 1; i < d.montos.size(); ++i) {
        d.montos[i] *= i < costos.size() ? costos[i] : 0.0;
        d.montos[0] += d.montos[i];
    }
    OrdenaYPliega(d, F);
    const auto divide = [&d] {
        for (double& v : d.montos)
            if (v > 0)
                v /= 1000;
    };
    if (d.montos[0] >= 10000) {
        divide();
        d.escala = 1;
        if (d.montos[0] >= 10000) {
            divide();
            d.escala = 2;
        }
    }
    return d;
}

namespace {

QString Texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

CatalogoClaves LeeCatalogoClaves(db::Conexion& con, const QStringList& claves, const QString& listaValores,
                                 int idioma, const QString& producto, const QString& maquina)
{
    CatalogoClaves out;
    out.descripciones = claves;
    out.costos.assign(size_t(claves.size()), 0.0);
    const QString desc = vb::CStr(std::clamp(idioma, 1, 7));
    const QString lista = vb::Trim(listaValores);
    if (!lista.isEmpty()) {
        // The whole list is read once; the keys are looked up in memory.
        db::Recordset rs = con.OpenRecordset(
            QStringLiteral("SELECT AXCCLAVE, AXCVALOR, AXCDESC%1 FROM AXC WHERE AXCTABLA = ?").arg(desc),
            db::CursorType::Static, db::LockType::ReadOnly, {lista});
        if (rs.Eof()) {
            out.listaFaltante = true;
            return out;
        }
        QHash<QString, std::pair<QString, double>> filas;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString clave = vb::Trim(Texto(rs.value(0)));
            if (!filas.contains(clave))
                filas.insert(clave, {Texto(rs.value(2)), rs.value(1).toDouble()}); // Qt form: a numeric column
        }
        for (qsizetype i = 1; i < claves.size(); ++i) {
            const auto it = filas.constFind(vb::Trim(claves[i]));
            if (it != filas.constEnd()) {
                out.descripciones[i] = it->first;
                out.costos[size_t(i)] = it->second;
            }
        }
        return out;
    }
    const QString car = QStringLiteral("SELECT CARDESC%1 FROM CAR WHERE CARCLAVE = ?").arg(desc);
    const QString cxp = QStringLiteral("SELECT CXPCOSTO FROM CXP WHERE CXPPRODU = ? AND CXPMAQUI = ? AND CXPCARAC = ?");
    const QString todos = QStringLiteral("***");
    for (qsizetype i = 1; i < claves.size(); ++i) {
        const QString clave = vb::Trim(claves[i]);
        db::Recordset rc = con.OpenRecordset(car, db::CursorType::Static, db::LockType::ReadOnly, {clave});
        if (!rc.Eof())
            out.descripciones[i] = CapitalizaTitulo(Texto(rc.value(0)));
        const std::pair<QString, QString> alcances[] = {
            {producto, maquina}, {producto, todos}, {todos, maquina}, {todos, todos}};
        for (const auto& [p, m] : alcances) {
            db::Recordset rx = con.OpenRecordset(cxp, db::CursorType::Static, db::LockType::ReadOnly, {p, m, clave});
            if (!rx.Eof()) {
                out.costos[size_t(i)] = rx.value(0).toDouble(); // Qt form: a numeric column
                break;
            }
        }
    }
    return out;
}

} // namespace vt
