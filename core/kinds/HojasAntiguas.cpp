#include "core/kinds/HojasAntiguas.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/NuevosCampos.h"
#include "core/config/RutaConf.h"
#include "platform/db/DbFiles.h"
#include "platform/db/Recordset.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace vt {

namespace {

const QString kDonde = QStringLiteral("Module1. VersionActualOK.");

QString campo(const QString& registro, int inicio, int largo)
{
    return vb::Mid(registro, inicio, largo);
}

// A whole number of a record's fixed part; 0 when the characters hold none
// the runtime can carry ("9E99" in a year's four places), which makes the
// date no date and the record is listed.
int numero(const QString& s)
{
    try {
        const double v = vb::Val(vb::Trim(s));
        return std::isfinite(v) && std::abs(v) < 1e9 ? static_cast<int>(v) : 0;
    } catch (const vb::VbError&) {
        return 0;
    }
}

bool esVieja(const QString& v)
{
    return v.isEmpty() || v == QLatin1String("011") || v == QLatin1String("012");
}

// A number as the legacy files wrote it ("." decimals), whatever the
// regional settings.
bool textoNumerico(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

// A number of a legacy file: in the files' own form ("." decimals) or, on
// an installation whose locale writes another decimal separator, in the
// locale's form through the runtime's conversion. False when it is neither.
// A value beyond the runtime's range ("1E999") is no number either: it is
// left empty and listed like one.
bool leeNumero(const QString& s, double* valor)
{
    try {
        if (textoNumerico(s)) {
            *valor = vb::Val(s);
            return std::isfinite(*valor);
        }
        // Under a "." locale a comma is a group separator: "2,5" would read
        // as 25, so it is no number of these files.
        if (vb::CurrentLocale().decimal == QLatin1Char('.') || !vb::IsNumeric(s))
            return false;
        *valor = vb::CDbl(s);
        return std::isfinite(*valor);
    } catch (const vb::VbError&) {
        return false;
    }
}

// What a conversion could not carry over, by record number and column.
struct Perdidas {
    QStringList nulos;       // values left Null
    QStringList descartadas; // records not converted
    bool vacias() const { return nulos.isEmpty() && descartadas.isEmpty(); }
};

QString renglon(int registro, const QString& columna)
{
    return QStringLiteral("Row ") + NumberText(registro) + (columna.isEmpty() ? QString() : QStringLiteral(", ") + columna);
}

// One message with every loss; true when the new sheet may take its place
// and the legacy files be renamed: always when only values were left Null,
// on the user's word when records were dropped. Refused, no sheet is made
// and the legacy files keep their names, so that the next opening offers
// them again.
bool aceptaPerdidas(const QString& rutaDatos, const Perdidas& p)
{
    if (p.vacias())
        return true;
    QString msg = kDonde + QStringLiteral("\n\n") + rutaDatos;
    if (!p.nulos.isEmpty())
        msg += QStringLiteral("\n\n") + LangText(23, 67) + u'\n' + p.nulos.join(u'\n');
    if (!p.descartadas.isEmpty())
        msg += QStringLiteral("\n\n") + LangText(24, 67) + u'\n' + p.descartadas.join(u'\n');
    if (p.descartadas.isEmpty()) {
        ui::MsgBox(msg, ui::Buttons::Ok, ui::Icon::Exclamation);
        return true;
    }
    msg += QStringLiteral("\n\n") + LangText(25, 67);
    return ui::MsgBox(msg, ui::Buttons::YesNo, ui::Icon::Question, QString(), 2) == ui::Answer::Yes;
}

QString modelo(const QString& nombre)
{
    const QString& app = Globales().RutaApp;
    for (const QString& f : QDir(app).entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return files::joinPath(app, f);
    return files::joinPath(app, nombre);
}

// Finds a file without regard to case, as the original's file system did.
QString encuentra(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    if (!dir.exists())
        return QString();
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

// The legacy file under its converted name: ".D" of the file name (any
// case) becomes ".15D" or ".11D". Only the file name is looked at, so a
// folder name with ".d" in it is left alone.
void renombra(const QString& path, const QString& de, const QString& a)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QFileInfo fi(path);
    QString nombre = fi.fileName();
    const qsizetype i = nombre.indexOf(de, 0, Qt::CaseInsensitive);
    if (i < 0)
        return;
    nombre.replace(i, de.size(), a);
    const QString nuevo = fi.absoluteDir().filePath(nombre);
    if (!QFileInfo::exists(nuevo))
        QFile::rename(path, nuevo);
}

} // namespace

bool CabeceraD::conocida() const
{
    return esVieja(version) || version == QLatin1String("015") || version == QLatin1String("XQV");
}

qint16 LonRegD(const QByteArray& cabecera)
{
    const QString h = cp1252::decode(cabecera);
    const int n = numero(campo(h, 7, 3));
    int largo = 24;
    for (int i = 0, p = 25; i < n; ++i) {
        const int codigo = numero(campo(h, p + 6, 1));
        const int ancho = codigo <= 1 ? 7 : 7 * codigo;
        largo += ancho;
        p += ancho;
    }
    return static_cast<qint16>(largo + 2);
}

CabeceraD LeeCabeceraD(const QString& path, const QByteArray& datos)
{
    CabeceraD c;
    const QString h = cp1252::decode(datos.left(4096));
    c.registros = numero(campo(h, 1, 6));
    c.columnas = numero(campo(h, 7, 3));
    c.version = vb::Trim(campo(h, 10, 3));
    if (vb::UCase(path).contains(QLatin1String("VORANTIS")))
        c.version = QStringLiteral("XQV");
    const bool xqv = c.version == QLatin1String("XQV");
    const int a = xqv ? 8 : 7;
    int p = esVieja(c.version) ? 23 : 25;
    for (int i = 0; i < c.columnas; ++i) {
        CabeceraD::Columna col;
        QString nombre = campo(h, p, 6);
        col.codigo = numero(campo(h, p + 6, 1));
        nombre = LimpiaCarClave(nombre);
        col.nombre = vb::Left(nombre + QString(6, u' '), 6);
        col.inicio = p;
        col.largo = col.codigo == 2 ? 14 : a;
        p += a + (col.codigo > 1 ? 7 : 0);
        c.campos << col;
    }
    if (esVieja(c.version))
        c.largoRegistro = 7 * c.columnas + 24;
    else if (c.version == QLatin1String("015"))
        c.largoRegistro = LonRegD(datos.left(4096));
    else if (xqv)
        c.largoRegistro = 8 * c.columnas + 26;
    return c;
}

bool VersionActualOK(const QString& nueva, const QString& datos, const QString& bitacora,
                     const QList<ColumnaHoja>& columnas)
{
    EstadoGlobal& g = Globales();
    const QString rutaDatos = encuentra(datos);
    const QString rutaBitacora = encuentra(bitacora);
    const auto creaDelModelo = [&](const QString& ruta) -> bool {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        db::CopyDatabaseFile(modelo(QStringLiteral("MDBBASICA.MDB")), ruta);
        QFile(ruta).setPermissions(QFile(ruta).permissions() | QFileDevice::WriteOwner);
        return VerifyStructOK(ruta, false, true, columnas);
    };
    const auto reporta = [&](qint64 n, const QString& src, const QString& desc) {
        vb::SetMousePointer(vb::pointer::Default);
        const ErrorInfo e{n, src, desc};
        if (n == 75)
            ReportError(kDonde, e, QStringLiteral("\n\n") + LangText(21, 4) + u'\n' + g.CarpetaHojas, ui::Icon::Exclamation);
        else if (n == 76)
            ReportError(kDonde, e, u'\n' + nueva, ui::Icon::Exclamation);
        else
            ReportError(kDonde, e, QString(), ui::Icon::Critical);
        return false;
    };

    try {
        if (rutaDatos.isEmpty()) {
            if (ui::MsgBox(nueva + QStringLiteral("\n\n") + LangText(40, 0), ui::Buttons::OkCancel) != ui::Answer::Ok)
                return false;
            return creaDelModelo(nueva);
        }

        QFile fd(rutaDatos);
        if (!fd.open(QIODevice::ReadOnly))
            return reporta(75, QStringLiteral("VersionActualOK"), rutaDatos + QStringLiteral(": ") + fd.errorString());
        const QByteArray bytesD = fd.readAll();
        fd.close();
        const CabeceraD cab = LeeCabeceraD(rutaDatos, bytesD);
        if (ui::MsgBox(rutaDatos + u'\n' + (rutaBitacora.isEmpty() ? bitacora : rutaBitacora) + QStringLiteral("\n\n")
                           + LangText(56, 0) + u' ' + cab.version + QStringLiteral("\n\n") + LangText(57, 0),
                       ui::Buttons::OkCancel, ui::Icon::None, LangText(5, 0))
            != ui::Answer::Ok)
            return false;
        // The rows go into a work file that takes the sheet's place only
        // once every record is through: a stop half-way leaves no sheet
        // that the next opening would take for a finished one.
        QDir().mkpath(QFileInfo(nueva).absolutePath());
        const QString trabajo = files::joinPath(CarpetaTrabajo(nueva), QFileInfo(nueva).fileName());
        struct Limpieza {
            QString ruta;
            ~Limpieza() { BorraCarpetaTrabajo(ruta); }
        } limpieza{nueva};
        if (!creaDelModelo(trabajo))
            return false;

        vb::SetMousePointer(vb::pointer::Hourglass);
        QByteArray bytesB;
        int cuentaB = 0;
        if (!rutaBitacora.isEmpty()) {
            QFile fb(rutaBitacora);
            if (fb.open(QIODevice::ReadOnly)) {
                bytesB = fb.readAll();
                cuentaB = numero(cp1252::decode(bytesB.left(5)));
            }
        }
        const bool vieja = esVieja(cab.version);
        const int largoB = vieja ? 52 : cab.version == QLatin1String("015") ? 1000 : 72;

        Perdidas perdidas;
        if (cab.conocida() && cab.largoRegistro > 0) {
            db::Conexion con;
            if (!OpenDBOK(ConnStr(trabajo), con, true)) {
                vb::SetMousePointer(vb::pointer::Default);
                return false;
            }
            const QString tabla = g.TablaDatos.isEmpty() ? QStringLiteral("Datos") : g.TablaDatos;
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * from ") + tabla, db::CursorType::Dynamic,
                                                 db::LockType::Optimistic);
            // Each column of the new table from the seventh on, with the
            // header slot that feeds it.
            struct Mapa {
                int campo;
                int inicio;
                int largo;
                bool numerico;
            };
            QList<Mapa> mapa;
            for (int i = 6; i < rs.FieldCount(); ++i) {
                const QString nombre = vb::UCase(vb::Left(rs.field(i).Name() + QString(6, u' '), 6));
                for (const CabeceraD::Columna& s : cab.campos)
                    if (vb::UCase(s.nombre) == nombre) {
                        mapa << Mapa{i, s.inicio, s.largo, db::isNumericType(rs.field(i).Type())};
                        break;
                    }
            }
            for (int r = 2; r <= cab.registros; ++r) {
                const qsizetype desde = qsizetype(r - 1) * cab.largoRegistro;
                if (desde >= bytesD.size())
                    break;
                const QString reg = cp1252::decode(bytesD.mid(desde, cab.largoRegistro));
                int anio, mes, dia, hora, minuto, turno, numB;
                QString oper;
                if (vieja) {
                    dia = numero(campo(reg, 1, 2));
                    mes = numero(campo(reg, 3, 2));
                    anio = numero(campo(reg, 5, 2));
                    anio += anio < 80 ? 2000 : 1900;
                    hora = numero(campo(reg, 7, 2));
                    minuto = numero(campo(reg, 9, 2));
                    turno = numero(campo(reg, 11, 1));
                    oper = campo(reg, 12, 6);
                    numB = numero(campo(reg, 18, 5));
                } else {
                    anio = numero(campo(reg, 1, 4));
                    mes = numero(campo(reg, 5, 2));
                    dia = numero(campo(reg, 7, 2));
                    hora = numero(campo(reg, 9, 2));
                    minuto = numero(campo(reg, 11, 2));
                    const QString t = vb::UCase(campo(reg, 13, 1));
                    turno = t == QLatin1String("D") ? 1 : t == QLatin1String("N") ? 2 : numero(t);
                    oper = campo(reg, 14, 6);
                    numB = numero(campo(reg, 20, 5));
                }
                const QDate fechaDia(anio, mes, dia);
                const QTime fechaHora(hora, minuto);
                // A row needs its date: one that is no date or time drops the
                // record (Qt would put midnight for an impossible time).
                if (!fechaDia.isValid() || !fechaHora.isValid()) {
                    perdidas.descartadas << renglon(r, QStringLiteral("FECHA"));
                    continue;
                }
                try {
                    rs.AddNew();
                    rs.setValue(QStringLiteral("FECHA"), QDateTime(fechaDia, fechaHora));
                    rs.setValue(QStringLiteral("TURNO"), turno);
                    rs.setValue(QStringLiteral("OPERADOR"), oper);
                    rs.setValue(QStringLiteral("FLAGS"), 0);
                    if (numB > 0 && numB <= cuentaB) {
                        const QString b = cp1252::decode(bytesB.mid(qsizetype(numB - 1) * largoB, largoB));
                        QString texto;
                        if (vieja)
                            texto = b.startsWith(u'*') ? u'(' + vb::Trim(campo(b, 2, 49)) + u')' : vb::Trim(campo(b, 1, 50));
                        else
                            texto = vb::Trim(campo(b, 1, qMin(998, largoB - 2)));
                        if (!texto.isEmpty() && texto != QLatin1String("()"))
                            rs.setValue(QStringLiteral("BITACORA"), texto);
                    }
                    QStringList nulos;
                    for (const Mapa& m : mapa) {
                        const QString v = vb::Trim(campo(reg, m.inicio, m.largo));
                        if (v.isEmpty())
                            continue;
                        double x = 0;
                        if (!m.numerico)
                            rs.setValue(m.campo, v);
                        else if (leeNumero(v, &x))
                            rs.setValue(m.campo, x);
                        else
                            nulos << renglon(r, rs.field(m.campo).Name());
                    }
                    rs.Update();
                    perdidas.nulos << nulos;
                } catch (const LayerError& e) {
                    if (rs.editMode() != db::EditMode::None)
                        rs.CancelUpdate();
                    perdidas.descartadas << renglon(r, QString());
                    ReportError(kDonde, ToErrorInfo(e),
                                QStringLiteral("\n\nRow ") + NumberText(r) + u'\n' + reg, ui::Icon::Critical);
                }
            }
            rs.Close();
            con.Close();
        }

        ContraPone(trabajo);
        vb::SetMousePointer(vb::pointer::Default);
        if (!aceptaPerdidas(rutaDatos, perdidas))
            return false;
        db::RenameDatabaseFile(trabajo, nueva);
        const QString d = vieja ? QStringLiteral(".11D") : QStringLiteral(".15D");
        const QString b = vieja ? QStringLiteral(".11B") : QStringLiteral(".15B");
        renombra(rutaDatos, QStringLiteral(".D"), d);
        renombra(rutaBitacora, QStringLiteral(".B"), b);
        return true;
    } catch (const db::DbException& e) {
        return reporta(e.number(), e.source(), e.description());
    } catch (const vb::VbError& e) {
        return reporta(e.number(), QStringLiteral("VersionActualOK"), e.description());
    }
}

} // namespace vt
