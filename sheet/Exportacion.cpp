#include "sheet/Exportacion.h"

#include "core/config/Etiquetas.h"
#include "core/Paralelo.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

namespace {

constexpr int kCampoN = 0, kCampoFecha = 1, kCampoTurno = 2, kCampoOperador = 3, kCampoBitacora = 4, kCampoFlags = 5;

// The cells of a line joined by the separator, which stands between two
// cells and never before the first.
class Linea {
public:
    explicit Linea(const QString& sep) : sep_(sep) {}
    void celda(const QString& c)
    {
        if (!primera_)
            texto_ += sep_;
        primera_ = false;
        texto_ += c;
    }
    QString texto() const { return texto_; }

private:
    const QString& sep_;
    QString texto_;
    bool primera_ = true;
};

QString celdaTexto(const OpcionesExportacion& op, const QString& t)
{
    return op.archivo ? CeldaTextoArchivo(t) : t;
}

// A cell the file writes unquoted (a number, a blank): quoted after all
// when it holds the separator, a quote or a line break (RFC 4180), as a
// number with a comma decimal does under the comma separator, so that
// every cell reads back as one.
QString celdaLibre(const OpcionesExportacion& op, const QString& t)
{
    if (!op.archivo)
        return t;
    if (t.contains(op.separador) || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r'))
        return CeldaTextoArchivo(t);
    return t;
}

QString numeroLimite(double v)
{
    return vb::CStr(v);
}

} // namespace

QString CeldaTextoArchivo(const QString& texto)
{
    QString out;
    out.reserve(texto.size() + 2);
    out += u'"';
    for (QChar c : texto) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QStringList LineasEncabezadoExportacion(const OpcionesExportacion& op, const TextosExportacion& tx,
                                        const ArregloCaracteristicas& car, const std::vector<int>& seleccion)
{
    QStringList out;
    if (op.titulos)
        for (const QString& d : tx.encabezado)
            out << celdaTexto(op, vb::Trim(d));
    if (op.caraProps) {
        const QString vacio = celdaTexto(op, QString());
        const QString blanco = celdaTexto(op, QStringLiteral(" "));
        struct Propiedad {
            const QString* etiqueta;   // nullptr: the first two lines, without a label
            std::function<QString(const RegCaracteristica&)> valor;
        };
        const auto texto = [&](const QString& t) { return celdaTexto(op, t); };
        const std::vector<Propiedad> lineas = {
            {nullptr, [&](const RegCaracteristica& c) { return texto(vb::Trim(c.Descripciones[std::size_t(tx.idioma)])); }},
            {nullptr, [&](const RegCaracteristica& c) { return texto(c.Unidad); }},
            {&tx.lblEspSup, [](const RegCaracteristica& c) { return numeroLimite(c.EspSup); }},
            {&tx.lblLimSupCtl,
             [](const RegCaracteristica& c) { return c.Etapa == QLatin1String("C") ? numeroLimite(c.LimSupCtl) : QString(); }},
            {&tx.lblEspNom, [](const RegCaracteristica& c) { return numeroLimite(c.EspNom); }},
            {&tx.lblLimInfCtl,
             [](const RegCaracteristica& c) { return c.Etapa == QLatin1String("C") ? numeroLimite(c.LimInfCtl) : QString(); }},
            {&tx.lblEspInf, [](const RegCaracteristica& c) { return numeroLimite(c.EspInf); }},
        };
        for (const Propiedad& p : lineas) {
            Linea l(op.separador);
            if (op.numero)
                l.celda(celdaLibre(op, QStringLiteral(" ")));
            if (op.identi) {
                if (!p.etiqueta) {
                    for (int k = 0; k < (op.archivo ? 3 : 4); ++k)
                        l.celda(blanco);
                } else {
                    l.celda(blanco);
                    l.celda(texto(*p.etiqueta));
                    l.celda(vacio);
                    if (!op.archivo)
                        l.celda(vacio);
                }
            }
            for (int i : seleccion)
                l.celda(p.etiqueta ? celdaLibre(op, p.valor(car[i])) : p.valor(car[i]));
            if (op.identi)
                l.celda(blanco);
            out << l.texto();
        }
    }
    if (op.titulos) {
        Linea l(op.separador);
        const auto texto = [&](const QString& t) { l.celda(celdaTexto(op, t)); };
        if (op.numero)
            texto(tx.tituloN);
        if (op.identi) {
            texto(tx.tituloFecha);
            texto(tx.tituloTurno);
            texto(tx.tituloOperador);
            if (!op.archivo)
                texto(QStringLiteral("Flags"));
        }
        for (int i : seleccion)
            texto(car[i].ClaveCar);
        if (op.identi)
            texto(tx.tituloBitacora);
        out << l.texto();
    }
    return out;
}

namespace {

// A cell as read from the recordset, its text still to be made: numbers and
// dates are kept as numbers, so that a block of rows read on the calling
// thread can be turned into lines on several. `clase` 0 is a number for
// vb::CStr, 1 a date serial for vb::GeneralDate, 2 the text itself.
struct CeldaLeida {
    QString t;
    double x = 0;
    quint8 clase = 2;
    bool nulo = false;
    bool esTexto = false;
};

CeldaLeida LeeCelda(const db::Recordset& rs, int campo)
{
    CeldaLeida c;
    if (rs.number(campo, &c.x)) {
        c.clase = 0;
        return c;
    }
    if (const QString* t = rs.text(campo)) {
        c.esTexto = true;
        c.t = *t;
        return c;
    }
    if (rs.dateSerial(campo, &c.x)) {
        c.clase = 1;
        return c;
    }
    const QVariant v = rs.value(campo);
    c.nulo = v.isNull();
    c.esTexto = v.typeId() == QMetaType::QString;
    c.t = TextoValor(v);
    return c;
}

// The cell's text as TextoValor gives it for the cell's value.
QString TextoDe(const CeldaLeida& c, bool* nulo, bool* esTexto)
{
    *nulo = c.nulo;
    *esTexto = c.esTexto;
    return c.clase == 0 ? vb::CStr(c.x) : c.clase == 1 ? vb::GeneralDate(c.x) : c.t;
}

// The fields a data line reads, in the order it reads them.
std::vector<int> CamposLinea(const OpcionesExportacion& op, const std::vector<int>& seleccion)
{
    std::vector<int> campos;
    if (op.numero)
        campos.push_back(kCampoN);
    if (op.identi) {
        for (int c : {kCampoFecha, kCampoTurno, kCampoOperador})
            campos.push_back(c);
        if (!op.archivo)
            campos.push_back(kCampoFlags);
    }
    for (int i : seleccion)
        campos.push_back(5 + i);
    if (op.identi)
        campos.push_back(kCampoBitacora);
    return campos;
}

// One data line; `celda(campo, &nulo, &esTexto)` gives each field's text.
template <class Celda>
QString LineaDatos(const OpcionesExportacion& op, const ArregloCaracteristicas& car, const std::vector<int>& seleccion,
                   Celda&& celda)
{
    static const QString dosComillas = QStringLiteral("\"\"");
    Linea l(op.separador);
    const auto nulo = [&] { return op.archivo ? dosComillas : QString(); };
    const auto texto = [&](int campo) {
        bool esNulo, esTexto;
        return celda(campo, &esNulo, &esTexto);
    };
    if (op.numero) {
        bool esNulo, esTexto;
        const QString n = celda(kCampoN, &esNulo, &esTexto);
        l.celda(esNulo ? nulo() : celdaLibre(op, n));
    }
    if (op.identi) {
        l.celda(celdaTexto(op, texto(kCampoFecha)));
        l.celda(celdaTexto(op, texto(kCampoTurno)));
        const QString oper = texto(kCampoOperador);
        l.celda(celdaTexto(op, op.archivo ? vb::Trim(oper) : oper));
        if (!op.archivo)
            l.celda(texto(kCampoFlags));
    }
    for (int i : seleccion) {
        bool esNulo, esTexto;
        const QString t = celda(5 + i, &esNulo, &esTexto);
        if (esNulo) {
            l.celda(nulo());
            continue;
        }
        if (!op.archivo) {
            l.celda(t);
            continue;
        }
        const QString& kind = car[i].TipoAnalisis;
        if (kind == QLatin1String("L") || kind == QLatin1String("D"))
            l.celda(CeldaTextoArchivo(t));
        else if (t.isEmpty())
            l.celda(dosComillas);
        else
            l.celda(celdaLibre(op, t));
    }
    if (op.identi) {
        bool esNulo, esTexto;
        const QString b = celda(kCampoBitacora, &esNulo, &esTexto);
        if (!esNulo) {
            QString t = QuitaControles(b);
            if (!op.archivo)
                t = vb::Trim(t);
            l.celda(CeldaTextoArchivo(t));
        }
    }
    return l.texto();
}

} // namespace

QString LineaDatosExportacion(const OpcionesExportacion& op, const db::Recordset& rs, const ArregloCaracteristicas& car,
                              const std::vector<int>& seleccion)
{
    return LineaDatos(op, car, seleccion,
                      [&](int campo, bool* nulo, bool* esTexto) { return TextoDe(LeeCelda(rs, campo), nulo, esTexto); });
}

qint64 FilasExportacion(const OpcionesExportacion& op, db::Recordset& rs, const ArregloCaracteristicas& car,
                        const std::vector<int>& seleccion, const std::function<void(const QString&)>& linea)
{
    // Rows are read in blocks on this thread (the recordset is not shared);
    // making their texts, most of the work, is spread over the cores.
    const std::vector<int> campos = CamposLinea(op, seleccion);
    const std::size_t nc = campos.size();
    std::vector<int> lugar(std::size_t(*std::max_element(campos.begin(), campos.end())) + 1, -1);
    for (std::size_t k = 0; k < nc; ++k)
        lugar[std::size_t(campos[k])] = int(k);
    constexpr std::size_t kLote = 8192;
    std::vector<CeldaLeida> celdas(kLote * nc);
    std::vector<QString> lineas(kLote);
    qint64 n = 0;
    while (!rs.Eof()) {
        std::size_t filas = 0;
        for (; filas < kLote && !rs.Eof(); rs.MoveNext(), ++filas)
            for (std::size_t k = 0; k < nc; ++k)
                celdas[filas * nc + k] = LeeCelda(rs, campos[k]);
        EnBloques(filas, 256, [&](std::size_t, std::size_t desde, std::size_t hasta) {
            for (std::size_t r = desde; r < hasta; ++r) {
                const CeldaLeida* fila = celdas.data() + r * nc;
                lineas[r] = LineaDatos(op, car, seleccion, [&](int campo, bool* nulo, bool* esTexto) {
                    return TextoDe(fila[lugar[std::size_t(campo)]], nulo, esTexto);
                });
            }
        });
        for (std::size_t r = 0; r < filas; ++r)
            linea(lineas[r]);
        n += qint64(filas);
    }
    return n;
}

qint64 ArchivoExportacion(const OpcionesExportacion& op, const TextosExportacion& tx, db::Recordset& rs,
                          const ArregloCaracteristicas& car, const std::vector<int>& seleccion,
                          const std::function<void(const QString&)>& linea)
{
    for (const QString& l : LineasEncabezadoExportacion(op, tx, car, seleccion))
        linea(l);
    return FilasExportacion(op, rs, car, seleccion, linea);
}

void EscritorExportacion::escribe()
{
    // The writer keeps its first failure and refuses what follows it.
    f_.write(buffer_);
    buffer_.clear();
}

void EscritorExportacion::linea(const QString& l)
{
    buffer_ += cp1252::encode(l);
    buffer_ += "\r\n";
    if (buffer_.size() > (1 << 20))
        escribe();
}

bool EscritorExportacion::termina()
{
    escribe();
    return f_.commit();
}

} // namespace vt
