#include "core/kinds/DirecBD.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "platform/files/Files.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Screen.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>

namespace vt {

bool LeeItemsDirec(const QString& path, QStringList* items, QString* error)
{
    items->clear();
    try {
        vb::VbFile f;
        f.Open(path, vb::OpenMode::Input);
        while (!f.Eof())
            items->append(f.InputItem());
        f.Close();
        return true;
    } catch (const vb::VbError& e) {
        if (error)
            *error = path + QStringLiteral(": ") + e.description();
        return false;
    }
}

DirecBD EntradasDirec(const QStringList& items)
{
    DirecBD d;
    d.imagenes = items.value(1);
    for (qsizetype i = 2; i < items.size(); ++i) {
        const QString tag = vb::Trim(items[i]);
        if (!EsTipoBD(tag))
            continue;
        const int n = tag == tipobd::Jet ? 1 : 3;
        EntradaBD e{tag, {}};
        for (int k = 1; k <= n; ++k)
            e.valores << vb::Trim(items.value(i + k));
        i += n;
        d.entradas << e;
    }
    return d;
}

int CuentaEntradasDirec(const QStringList& items)
{
    return int(EntradasDirec(items).entradas.size());
}

DirecDialogo LeeDirecDialogo(const QStringList& items)
{
    // Through the start-up's reader, so that the kind ticked and the values
    // shown are those the program starts on, blanks around them or not.
    const DirecBD e = EntradasDirec(items);
    DirecDialogo d;
    d.imagenes = e.imagenes;
    const EntradaBD actual = e.entradas.value(0);
    const EntradaBD otra = e.entradas.value(1);
    d.tipo = actual.tipo;
    d.otroTipo = otra.tipo;
    const EntradaBD& jet = d.tipo == tipobd::Jet ? actual : otra;
    const EntradaBD& servidor = d.tipo == tipobd::Jet ? otra : actual;
    d.carpetaJet = jet.valores.value(0);
    d.servidor = servidor.valores.value(0);
    d.catalogo = servidor.valores.value(1);
    d.usuario = servidor.valores.value(2);
    return d;
}

QStringList LineasDirec(const QString& imagenes, const QString& tipo, const QString& carpetaJet, const QString& servidor,
                        const QString& catalogo, const QString& usuario, const QString& tipoServidor)
{
    auto q = [](const QString& v) { return u'"' + v + u'"'; };
    QStringList out{QStringLiteral("[IMAGE]"), q(imagenes), tipo};
    if (tipo == tipobd::Jet) {
        const bool servidorConocido = EsTipoBD(tipoServidor) && tipoServidor != tipobd::Jet;
        out << q(carpetaJet) << (servidorConocido ? tipoServidor : tipobd::SqlServer) << q(servidor) << q(catalogo)
            << q(usuario);
    } else {
        out << q(servidor) << q(catalogo) << q(usuario) << tipobd::Jet << q(carpetaJet);
    }
    return out;
}

bool EscribeDirec(const QString& path, const QStringList& lines, QString* error)
{
    const vt::files::TextResult r = vt::files::writeLines1252(path, lines);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

namespace {

const QString kDonde = QStringLiteral("FrmDirec. bAceptar_Click.");

void muestra(int numero, const QString& ruta)
{
    ReportError(kDonde, ErrorInfo{numero, QStringLiteral("Veltrano"), vb::ErrorDescription(numero)},
                QStringLiteral("\n\n") + ruta + u'\n' + LangText(12, 4) + QStringLiteral("\n\n"));
}

struct Puntero {
    Puntero() { vb::SetMousePointer(vb::pointer::Hourglass); }
    ~Puntero() { vb::SetMousePointer(vb::pointer::Default); }
};

} // namespace

bool AceptaDirec(const EleccionDirec& e)
{
    Puntero reloj;
    EstadoGlobal& g = Globales();
    EleccionDirec v = e;
    QString cadena;
    const bool jet = e.tipo == tipobd::Jet;
    if (jet) {
        v.carpetaJet = RutaConDiagonal(vb::Trim(e.carpetaJet));
        if (!QFileInfo(vt::files::resolve(v.carpetaJet)).isDir()) {
            muestra(vb::err::PathNotFound, v.carpetaJet);
            return false;
        }
        const QString catalogo = v.carpetaJet + g.NombreSistema + QStringLiteral(".MDB");
        if (!QFileInfo(vt::files::resolve(catalogo)).isFile()) {
            muestra(vb::err::FileNotFound, catalogo);
            return false;
        }
    } else {
        v.servidor = vb::Trim(e.servidor);
        v.catalogo = vb::Trim(e.catalogo);
        v.usuario = vb::Trim(e.usuario);
        db::Conexion prueba;
        if (!OpenDBOK(ConnStrServidor(e.tipo, v.servidor, v.catalogo, v.usuario), prueba, true))
            return false;
        prueba.Close();
    }
    // The images folder is checked before anything is set, so that a dialog
    // that stays open has changed nothing.
    v.imagenes = RutaConDiagonal(vb::Trim(e.imagenes));
    if (!QFileInfo(vt::files::resolve(v.imagenes)).isDir()) {
        muestra(vb::err::PathNotFound, v.imagenes);
        return false;
    }
    if (v.predeterminar) {
        QString error;
        const QStringList lineas = LineasDirec(v.imagenes, v.tipo, jet ? v.carpetaJet : e.carpetaJet, v.servidor,
                                               v.catalogo, v.usuario, v.otroTipo);
        if (!EscribeDirec(g.RutaConf + QStringLiteral("VTDIREC.OMX"), lineas, &error)) {
            ReportError(kDonde, ErrorInfo{vb::err::PathFileAccess, QStringLiteral("Veltrano"), error});
            return false;
        }
    }
    g.TipoBD = v.tipo;
    if (jet) {
        g.CarpetaJet = v.carpetaJet;
        g.CarpetaHojas = v.carpetaJet;
        g.CadenaConfig = ConnStr(v.carpetaJet + g.NombreSistema + QStringLiteral(".MDB"));
    } else {
        g.ServidorBD = v.servidor;
        g.CatalogoBD = v.catalogo;
        g.UsuarioBD = v.usuario;
        g.CadenaConfig = ConnStr(v.catalogo);
    }
    g.RutaImagenes = v.imagenes;
    return true;
}

} // namespace vt
