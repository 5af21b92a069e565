#include "core/config/Arranque.h"

#include "core/kinds/ConexionBD.h"
#include "core/kinds/DirecBD.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/Utilidades.h"
#include "core/kinds/VltrPass.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace vt {

const char* const PalabraConfiguracion = "VTCONFIG";

namespace {

// A run-time error of the sequence: ends the program with the error box.
struct ErrorArranque {
    ErrorInfo info;
};

[[noreturn]] void Falla(qint64 numero, const QString& descripcion)
{
    throw ErrorArranque{ErrorInfo{numero, QStringLiteral("Veltrano"), descripcion}};
}

QString Conf(const QString& nombre)
{
    return files::resolve(Globales().RutaConf + nombre);
}

QString RutaCatalogo()
{
    const EstadoGlobal& g = Globales();
    return g.CarpetaJet + g.NombreSistema + QStringLiteral(".MDB");
}

// What the boxes of a missing catalog add: the catalog, and where its
// folder is configured.
QString LineasCatalogo()
{
    return RutaCatalogo() + u'\n' + LangText(6, 5) + u'\n' + LangText(7, 5) + u' ' + Globales().RutaConf
         + QStringLiteral("VTDIREC.OMX");
}

QString PrimerItem(const QString& linea)
{
    const qsizetype coma = linea.indexOf(u',');
    QString item = vb::Trim(coma < 0 ? linea : linea.left(coma));
    if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"'))
        item = item.mid(1, item.size() - 2);
    return item;
}

void Escribe(const QString& path, const QStringList& lineas)
{
    const files::TextResult r = files::writeLines1252(path, lineas);
    if (!r.ok)
        Falla(75, r.error);
}

void Respalda(const QString& path, const QString& prefijo, const QString& sello)
{
    if (!QFileInfo::exists(path))
        return;
    const files::TextResult r = files::copyFile(path, Globales().RutaConf + prefijo + sello + QStringLiteral(".OMX"));
    if (!r.ok)
        Falla(75, r.error);
}

} // namespace

PalabraClave PalabraDeComando(const QString& campo)
{
    const QString p = vb::UCase(vb::Trim(campo));
    if (p == QLatin1String(PalabraConfiguracion))
        return PalabraClave::Configuracion;
    if (p == QLatin1String("RBITACO"))
        return PalabraClave::RBitaco;
    if (p == QLatin1String("RDEFECT"))
        return PalabraClave::RDefect;
    if (p == QLatin1String("RHABILID"))
        return PalabraClave::RHabilid;
    if (p == QLatin1String("RESTABLE"))
        return PalabraClave::REstable;
    return PalabraClave::Ninguna;
}

bool EsReporte(PalabraClave p)
{
    return p == PalabraClave::RBitaco || p == PalabraClave::RDefect || p == PalabraClave::RHabilid
        || p == PalabraClave::REstable;
}

QString NombreReporte(PalabraClave p)
{
    switch (p) {
    case PalabraClave::RBitaco: return QStringLiteral("RBitaco");
    case PalabraClave::RDefect: return QStringLiteral("RDefect");
    case PalabraClave::RHabilid: return QStringLiteral("RHabilid");
    case PalabraClave::REstable: return QStringLiteral("REstable");
    default: return QString();
    }
}

QString LineaComandos(const QStringList& argumentos)
{
    return argumentos.mid(1).join(u' ');
}

QString ListaMenuBD(const DirecBD& d)
{
    QString lista;
    for (qsizetype i = 0; i < d.entradas.size(); ++i) {
        const EntradaBD& e = d.entradas[i];
        lista += vb::CStr(qint64(i + 1)) + QStringLiteral(". ");
        if (e.tipo == tipobd::Jet)
            lista += e.valores.value(0) + u' ' + e.tipo;
        else
            lista += e.valores.value(0) + u'.' + e.valores.value(1) + u' ' + e.tipo;
        lista += u'\n';
    }
    return lista;
}

QString TituloMenuBD(int n)
{
    return QStringLiteral("Menú de Bases de Datos (") + vb::CStr(n) + u')';
}

double AlturaMenuBD(int n)
{
    return n * 210.0 + 1590.0;
}

bool PideMenuBD(int n, PalabraClave p)
{
    return n > 2 && !EsReporte(p);
}

bool LeeCompania()
{
    const QString path = Conf(QStringLiteral("VTCompa.OMX"));
    QFile f;
    if (OpenUnicode(path, f) != QLatin1String("OK")) {
        const QString falta = ArchivoUnicodeFaltante(path);
        ui::MsgBox(falta.isEmpty() ? path + QStringLiteral(" should be a Unicode file") : falta, ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    Globales().NombreEmpresa = vb::Trim(LineInputUnicode(f));
    return true;
}

bool ReiniciaSiNuevo(ErrorInfo* error)
{
    try {
        EstadoGlobal& g = Globales();
        const QString pathInit = Conf(QStringLiteral("PathInit.OMX"));
        QStringList lineas;
        if (!files::readLines1252(pathInit, &lineas).ok)
            Falla(53, QStringLiteral("File not found: ") + pathInit);
        if (PrimerItem(lineas.value(0)) != QLatin1String("<NEW>"))
            return true;
        vb::SetMousePointer(vb::pointer::Hourglass);
        const double ahora = vb::Now();
        const QString sello = vb::FormatDate(ahora, QStringLiteral("yymmdd_hhnnss"));
        const QString direc = Conf(QStringLiteral("VTDIREC.OMX"));
        Respalda(direc, QStringLiteral("VTDirec_BackUp_"), sello);
        const QStringList nuevoDirec{QStringLiteral("[IMAGE]"), g.RutaApp + QStringLiteral("Tutorial/Image/"),
                                     QStringLiteral("[JET4]"), g.RutaApp + QStringLiteral("Tutorial/"),
                                     QStringLiteral("[SQLSERVER]"), QStringLiteral("SERVER"), QStringLiteral("Veltrano"),
                                     QStringLiteral("veltrano")};
        Escribe(direc, nuevoDirec);
        const QString qar = Conf(QStringLiteral("QARDirec.OMX"));
        Respalda(qar, QStringLiteral("QARDirec_BackUp_"), sello);
        const QStringList nuevoQar{g.RutaApp + QStringLiteral("QARConf.mdb")};
        Escribe(qar, nuevoQar);
        QStringList init{vb::FormatDate(ahora, QString()), QStringLiteral("VTDIREC.OMX initialized to")};
        init << nuevoDirec << QStringLiteral("QARDIREC.OMX initialized to") << nuevoQar
             << QStringLiteral("To reset, place a <NEW> tag on the first line.");
        Escribe(pathInit, init);
        vb::SetMousePointer(vb::pointer::Default);
        return true;
    } catch (const ErrorArranque& e) {
        vb::SetMousePointer(vb::pointer::Default);
        if (error)
            *error = e.info;
        return false;
    }
}

namespace {
std::unique_ptr<QLockFile>& Candado()
{
    static std::unique_ptr<QLockFile> candado;
    return candado;
}
} // namespace

QString ArchivoCandado(const QString& rutaApp)
{
    // One lock per installation folder, outside it: the folder may be read-only.
    const QByteArray clave = QCryptographicHash::hash(QDir(rutaApp).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir::tempPath() + QStringLiteral("/Veltrano-") + QString::fromLatin1(clave.left(16)) + QStringLiteral(".lock");
}

bool OtraCopiaActiva(const QString& rutaApp)
{
    if (Candado())
        return false;
    auto lock = std::make_unique<QLockFile>(ArchivoCandado(rutaApp));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return true;
    Candado() = std::move(lock);
    return false;
}

void LiberaCopiaActiva()
{
    Candado().reset();
}

bool PermiteConfiguracion(const DerechosUsuarioT& d)
{
    return d.tiene(Derecho::Configurar) && d.tiene(Derecho::Seguridad);
}

ResultadoArranque Arranca(const QString& lineaComandos, const PreguntasArranque& preguntas, const QString& formulario)
{
    EstadoGlobal& g = Globales();
    ResultadoArranque r;
    r.palabra = PalabraDeComando(ArgumentoComando(lineaComandos, 1));
    try {
        // The database password.
        g.ClaveBD.clear();
        const QString pass = Conf(QStringLiteral("VLTRPASS.OMX"));
        if (QFileInfo::exists(pass))
            g.ClaveBD = LeeVltrPass(pass, [](QChar c) {
                ui::MsgBox(QStringLiteral("El caracter [") + c + QStringLiteral("] no es admitido"));
            });

        ErrorInfo e;
        if (!ReiniciaSiNuevo(&e))
            throw ErrorArranque{e};

        // The work database is always a JET file, whatever catalog follows.
        g.TipoBD = tipobd::Jet;
        g.CadenaTrabajo = ConnStr(g.RutaApp + QStringLiteral("VLTRWORK.MDB"));

        const QString direc = Conf(QStringLiteral("VTDIREC.OMX"));
        QStringList items;
        QString err;
        if (!LeeItemsDirec(direc, &items, &err))
            Falla(53, err);
        if (vb::Trim(items.value(0)) != QLatin1String("[IMAGE]")) {
            ui::MsgBox(QStringLiteral("Please update the ") + g.RutaConf + QStringLiteral("VTDIREC.OMX format!"), ui::Buttons::Ok,
                       ui::Icon::Critical);
            return r;
        }
        const DirecBD d = EntradasDirec(items);
        g.RutaImagenes = files::normalizeSeparators(d.imagenes);
        const int n = CuentaEntradasDirec(items);
        if (n == 0)
            Falla(53, direc + QStringLiteral(": no database entry"));
        int elegida = 1;
        if (PideMenuBD(n, r.palabra) && preguntas.menuBD) {
            const QString lista = ListaMenuBD(d);
            // There is no way out of the menu but a valid line.
            for (;;) {
                const double v = vb::Val(preguntas.menuBD(TituloMenuBD(n), lista, AlturaMenuBD(n)));
                if (v >= 1 && v <= n && v == double(qint64(v))) {
                    elegida = int(v);
                    break;
                }
            }
        }

        const EntradaBD& e1 = d.entradas[elegida - 1];
        g.TipoBD = e1.tipo;
        if (e1.tipo == tipobd::Jet) {
            g.CarpetaJet = files::normalizeSeparators(e1.valores.value(0));
            if (!g.CarpetaJet.isEmpty() && !g.CarpetaJet.endsWith(u'/'))
                g.CarpetaJet += u'/';
            g.CarpetaHojas = g.CarpetaJet;
            const QString catalogo = files::resolve(RutaCatalogo());
            const QFileInfo fi(catalogo);
            if (!fi.exists()) {
                ui::MsgBox(formulario + QStringLiteral(". FormLoad\n") + LineasCatalogo(), ui::Buttons::Ok, ui::Icon::Critical);
                return r;
            }
            if (!fi.isWritable()) {
                ui::MsgBox(formulario + QStringLiteral(". Form_Load.\n\n") + catalogo + QStringLiteral("\n\n") + LangText(16, 4),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
                return r;
            }
            g.CadenaConfig = ConnStr(catalogo);
        } else {
            g.ServidorBD = e1.valores.value(0);
            g.CatalogoBD = e1.valores.value(1);
            g.UsuarioBD = e1.valores.value(2);
            g.CadenaConfig = ConnStr(g.CatalogoBD);
            for (const EntradaBD& x : d.entradas)
                if (x.tipo == tipobd::Jet) {
                    g.CarpetaJet = files::normalizeSeparators(x.valores.value(0));
                    if (!g.CarpetaJet.isEmpty() && !g.CarpetaJet.endsWith(u'/'))
                        g.CarpetaJet += u'/';
                    g.CarpetaHojas = g.CarpetaJet;
                    break;
                }
        }
        vb::SetMousePointer(vb::pointer::Default);

        if (OtraCopiaActiva(g.RutaApp)
            && ui::MsgBox(LangText(75, 0), ui::Buttons::OkCancel, ui::Icon::Exclamation, QString(), 2) == ui::Answer::Cancel)
            return r;

        r.estado = 0;
        if (r.palabra == PalabraClave::Configuracion)
            r.fin = FinArranque::Configuracion;
        else if (EsReporte(r.palabra))
            r.fin = FinArranque::Reporte;
        else
            r.fin = FinArranque::Principal;
        return r;
    } catch (const ErrorArranque& e) {
        vb::SetMousePointer(vb::pointer::Default);
        QString tail;
        if (e.info.number == vb::err::BadFileNameOrNumber || e.info.number == vb::err::FileNotFound
            || e.info.number == vb::err::BadFileName || e.info.number == vb::err::DiskNotReady
            || e.info.number == vb::err::PathNotFound)
            tail = u'\n' + LineasCatalogo();
        ui::MsgBox(formulario + QStringLiteral(". Form_Load\n") + e.info.source + u'\n' + NumberText(e.info.number)
                       + QStringLiteral(".- ") + MaskPasswords(e.info.description) + tail,
                   ui::Buttons::Ok, ui::Icon::Critical);
        r.fin = FinArranque::Termina;
        r.estado = 1;
        return r;
    }
}

} // namespace vt
