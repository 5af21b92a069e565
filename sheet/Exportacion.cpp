#include "sheet/Exportacion.h"

#include "core/Etiquetas.h"
#include "platform/db/DbTypes.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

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

QString TextoValor(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return vb::GeneralDate(vb::ToDate(v.toDateTime()));
    case QMetaType::QDate:
        return vb::GeneralDate(vb::ToDate(v.toDate()));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        return v.toString();
    default:
        break;
    }
    if (db::isNumberVariant(v))
        return vb::CStr(v.value<double>());
    return v.toString();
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
                l.celda(QStringLiteral(" "));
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
                l.celda(p.valor(car[i]));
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

// A cell's text as TextoValor gives it for the cell's value, read where the
// recordset keeps numbers, texts and dates, so that an export of many rows
// builds no value per cell. `nulo` tells a Null cell, `esTexto` a stored text.
QString TextoCelda(const db::Recordset& rs, int campo, bool* nulo, bool* esTexto)
{
    *nulo = false;
    *esTexto = false;
    double x = 0;
    if (rs.number(campo, &x))
        return vb::CStr(x);
    if (const QString* t = rs.text(campo)) {
        *esTexto = true;
        return *t;
    }
    if (rs.dateSerial(campo, &x))
        return vb::GeneralDate(x);
    const QVariant v = rs.value(campo);
    *nulo = v.isNull();
    *esTexto = v.typeId() == QMetaType::QString;
    return TextoValor(v);
}

QString TextoCelda(const db::Recordset& rs, int campo)
{
    bool nulo, esTexto;
    return TextoCelda(rs, campo, &nulo, &esTexto);
}

} // namespace

QString LineaDatosExportacion(const OpcionesExportacion& op, const db::Recordset& rs, const ArregloCaracteristicas& car,
                              const std::vector<int>& seleccion)
{
    static const QString dosComillas = QStringLiteral("\"\"");
    Linea l(op.separador);
    const auto nulo = [&] { return op.archivo ? dosComillas : QString(); };
    if (op.numero) {
        bool esNulo, esTexto;
        const QString n = TextoCelda(rs, kCampoN, &esNulo, &esTexto);
        l.celda(esNulo ? nulo() : n);
    }
    if (op.identi) {
        l.celda(celdaTexto(op, TextoCelda(rs, kCampoFecha)));
        l.celda(celdaTexto(op, TextoCelda(rs, kCampoTurno)));
        const QString oper = TextoCelda(rs, kCampoOperador);
        l.celda(celdaTexto(op, op.archivo ? vb::Trim(oper) : oper));
        if (!op.archivo)
            l.celda(TextoCelda(rs, kCampoFlags));
    }
    for (int i : seleccion) {
        bool esNulo, esTexto;
        const QString t = TextoCelda(rs, 5 + i, &esNulo, &esTexto);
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
        else if (esTexto && (t.contains(u'"') || t.contains(op.separador) || t.contains(u'\n')
                                                        || t.contains(u'\r')))
            // A text in a number column would break the line unquoted.
            l.celda(CeldaTextoArchivo(t));
        else
            l.celda(t);
    }
    if (op.identi) {
        bool esNulo, esTexto;
        const QString b = TextoCelda(rs, kCampoBitacora, &esNulo, &esTexto);
        if (!esNulo) {
            QString t = QuitaControles(b);
            if (!op.archivo)
                t = vb::Trim(t);
            l.celda(CeldaTextoArchivo(t));
        }
    }
    return l.texto();
}

qint64 ArchivoExportacion(const OpcionesExportacion& op, const TextosExportacion& tx, db::Recordset& rs,
                          const ArregloCaracteristicas& car, const std::vector<int>& seleccion,
                          const std::function<void(const QString&)>& linea)
{
    for (const QString& l : LineasEncabezadoExportacion(op, tx, car, seleccion))
        linea(l);
    qint64 n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n)
        linea(LineaDatosExportacion(op, rs, car, seleccion));
    return n;
}

void EscritorExportacion::linea(const QString& l)
{
    buffer_ += cp1252::encode(l);
    buffer_ += "\r\n";
    if (buffer_.size() > (1 << 20)) {
        ok_ = ok_ && f_.write(buffer_) == buffer_.size();
        buffer_.clear();
    }
}

bool EscritorExportacion::termina()
{
    ok_ = ok_ && f_.write(buffer_) == buffer_.size();
    buffer_.clear();
    return ok_;
}

std::vector<int> CaracteristicasSeleccionadas(const ArregloCaracteristicas& car, const QString& caractSelec)
{
    std::vector<int> out;
    for (int i = 1; i < car.size(); ++i)
        if (caractSelec.contains(u'_' + car[i].ClaveCar + u'?'))
            out.push_back(i);
    return out;
}

} // namespace vt
