#include "sheet/ImpoArchivos.h"

#include "core/formats/Caracteristicas.h"
#include "core/kinds/ConexionBD.h"
#include "core/formats/Especificaciones.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaccion.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "sheet/BanderasFila.h"
#include "sheet/Exportacion.h"
#include "sheet/HojaDatos.h"
#include "sheet/ValidaImportacion.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace vt {

namespace {

constexpr qint64 kTablaInexistente = -2147217865;

QStringList subcarpetas(const QString& carpeta)
{
    QStringList out = QDir(carpeta).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return out;
}

double fechaDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(v.toDate());
    return 0;
}

// The target sheet's own records and limits, read from the catalog by the
// codes its path names.
struct RegistrosDestino {
    ArregloCaracteristicas car;
    HistEspecificacionesT hist;
};
RegistrosDestino registrosDe(const QString& relativa)
{
    RegistrosDestino r;
    const QStringList partes = relativa.split(u'/');
    if (partes.size() != 3)
        return r;
    const QString producto = QFileInfo(partes[2]).completeBaseName();
    LeeColumnasFormato(partes[0], r.car);
    if (r.car.size() <= 1)
        return r;
    LeeTablaSpecs(r.car, r.hist, partes[1], producto, false);
    CargaCaracteristicas(r.car, r.hist, producto, partes[1]);
    return r;
}

// The characteristic a target column holds (its trimmed key in upper
// case), 0 for the identification columns and unknown names.
int caracteristicaDe(const ArregloCaracteristicas& car, const QString& columna)
{
    for (int i = 1; i < car.size(); ++i)
        if (vb::Trim(car[i].ClaveCar).compare(columna, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QStringList nombres(const db::Recordset& rs)
{
    QStringList out;
    for (int i = 0; i < rs.FieldCount(); ++i)
        out << rs.field(i).Name();
    return out;
}

} // namespace

QString NormalizaOrigen(const QString& origen)
{
    QString o = vb::Trim(origen);
    o.replace(u'\\', u'/');
    if (!o.isEmpty() && !o.endsWith(u'/'))
        o += u'/';
    return o;
}

bool MismaCarpeta(const QString& a, const QString& b)
{
    const auto limpia = [](const QString& c) {
        QString s = QDir::cleanPath(NormalizaOrigen(c));
        return s.toUpper();
    };
    return limpia(a) == limpia(b);
}

EscaneoHojas EscaneaCarpeta(const QString& origen)
{
    EscaneoHojas e;
    const QString raiz = files::resolve(NormalizaOrigen(origen));
    for (const QString& formato : subcarpetas(raiz)) {
        bool alguna = false;
        for (const QString& maquina : subcarpetas(raiz + u'/' + formato)) {
            const QDir d(raiz + u'/' + formato + u'/' + maquina);
            for (const QString& f : d.entryList(QDir::Files, QDir::Name))
                if (f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
                    e.hojas << formato + u'/' + maquina + u'/' + f;
                    alguna = true;
                }
        }
        if (alguna)
            ++e.formatos;
    }
    return e;
}

MapeoColumnas MapeaColumnas(const QStringList& origen, const QStringList& destino)
{
    MapeoColumnas m;
    for (int i = 0; i < origen.size(); ++i) {
        const int j = int(destino.indexOf(origen[i]));
        if (j >= 0)
            m.pares << qMakePair(i, j);
        else
            m.sinPareja << origen[i];
    }
    return m;
}

ImportacionArchivos ImportaArchivos(const QString& origen, const QStringList& hojas, const QString& carpetaHojas,
                                    double desde, double hasta, const std::function<void(int, const QString&)>& avance,
                                    const std::function<bool(const ErrorInfo&, const QString&, const QString&)>& sigue)
{
    ImportacionArchivos out;
    const EstadoGlobal& g = Globales();
    const QString raiz = NormalizaOrigen(origen);
    const bool abiertaEsDestino = !g.BaseHoja.isEmpty();
    for (int k = 0; k < hojas.size(); ++k) {
        const QString& relativa = hojas[k];
        if (avance)
            avance(k + 1, relativa);
        QString ultimoSql;
        db::Conexion fuente, destino;
        try {
            const QString rutaFuente = files::resolve(raiz + relativa);
            if (!OpenDBOK(ConnStr(rutaFuente), fuente, true))
                continue;
            ultimoSql = QStringLiteral("Select * from ") + g.TablaDatos + QStringLiteral(" where Fecha>=")
                + FechaSQL(g.TipoBD, desde) + QStringLiteral(" and Fecha<=") + FechaSQL(g.TipoBD, hasta)
                + QStringLiteral(" order by Fecha, N");
            db::Recordset rs;
            rs.Open(ultimoSql, fuente, db::CursorType::Static, db::LockType::ReadOnly);
            if (rs.Eof())
                continue;
            const QString rutaDestino = files::resolve(NormalizaOrigen(carpetaHojas) + relativa);
            if (!OpenDBOK(ConnStr(rutaDestino), destino, true))
                continue;
            ultimoSql = QStringLiteral("Select * from ") + g.TablaDatos + QStringLiteral(" where N=-1");
            db::Recordset forma;
            forma.Open(ultimoSql, destino, db::CursorType::Static, db::LockType::ReadOnly);
            const QStringList columnasDestino = nombres(forma);
            const MapeoColumnas m = MapeaColumnas(nombres(rs), columnasDestino);
            if (!m.sinPareja.isEmpty()) {
                QString lista;
                for (const QString& s : m.sinPareja)
                    lista += s + u' ';
                ui::MsgBox(QStringLiteral("Los siguientes campos de ") + rutaFuente + QStringLiteral(" no están en ")
                               + rutaDestino + QStringLiteral("\n\n") + lista,
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            }
            const RegistrosDestino reg = registrosDe(relativa);
            // Columns written: every match but N, which the target numbers.
            QList<QPair<int, int>> pares;
            QStringList cols, marcas;
            int flagsDestino = -1, fechaDestino = -1;
            for (const auto& p : m.pares) {
                const QString nombre = columnasDestino[p.second];
                if (nombre.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
                    continue;
                if (nombre.compare(QLatin1String("FLAGS"), Qt::CaseInsensitive) == 0)
                    flagsDestino = int(pares.size());
                if (nombre.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
                    fechaDestino = int(pares.size());
                pares << p;
                cols << CampoSQL(nombre);
                marcas << QStringLiteral("?");
            }
            ultimoSql = QStringLiteral("Insert into ") + g.TablaDatos + QStringLiteral(" (") + cols.join(u',')
                + QStringLiteral(") values (") + marcas.join(u',') + u')';
            std::vector<int> caracteristica, tipo;
            for (const auto& p : pares) {
                caracteristica.push_back(caracteristicaDe(reg.car, columnasDestino[p.second]));
                tipo.push_back(forma.field(p.second).Type());
            }
            ResumenHojaImportada resumen;
            resumen.relativa = relativa;
            std::optional<double> fechaMinima;
            db::Transaccion tr(destino);
            try {
                for (; !rs.Eof(); rs.MoveNext()) {
                    QVariantList valores;
                    const double fechaFila = fechaDestino >= 0 ? fechaDe(rs.value(pares[fechaDestino].first)) : 0;
                    QList<QVariant> porCaracteristica;
                    for (int i = 0; i < reg.car.size(); ++i)
                        porCaracteristica << QVariant();
                    for (int c = 0; c < pares.size(); ++c) {
                        QVariant v = rs.value(pares[c].first);
                        const int i = caracteristica[std::size_t(c)];
                        if (i > 0 && !v.isNull()) {
                            ++resumen.escritas;
                            const CeldaImportada celda = ValidaCeldaImportada(
                                reg.car[i], TextoValor(v), LimitesDe(reg.hist, i, fechaFila), tipo[std::size_t(c)]);
                            if (celda.rechazada) {
                                --resumen.escritas;
                                ++resumen.rechazadas;
                                v = QVariant();
                            } else {
                                v = celda.valor;
                            }
                        }
                        if (i > 0)
                            porCaracteristica[i] = v;
                        valores << v;
                    }
                    if (flagsDestino >= 0) {
                        const QVariant f = valores[flagsDestino];
                        const std::optional<int> previa = f.isNull() ? std::nullopt : std::optional<int>(f.toInt());
                        valores[flagsDestino] = BanderaFilaImportada(reg.car, reg.hist, porCaracteristica, fechaFila, previa);
                    }
                    destino.Execute(ultimoSql, valores);
                    ++resumen.filas;
                    fechaMinima = fechaMinima ? std::min(*fechaMinima, fechaFila) : fechaFila;
                }
                tr.commit();
            } catch (const LayerError&) {
                // The rows appended so far stay, as the row-by-row writes of
                // the window always left them.
                tr.commit();
                throw;
            }
            if (fechaMinima && abiertaEsDestino && MismaCarpeta(QFileInfo(rutaDestino).absoluteFilePath(),
                                                                 QFileInfo(RutaHojaActual()).absoluteFilePath()))
                BajaFechasCambio(*fechaMinima);
            out.hojas << resumen;
        } catch (const LayerError& e) {
            if (e.number() == kTablaInexistente)
                continue;
            if (!sigue || !sigue(ToErrorInfo(e), relativa, ultimoSql)) {
                out.terminada = false;
                return out;
            }
        }
    }
    return out;
}

} // namespace vt
