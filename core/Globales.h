#pragma once

#include "core/security/Seguridad.h"

#include <QList>
#include <QString>

#include <array>

#include "core/formats/Caracteristicas.h"
#include "platform/db/Conexion.h"

// The program-wide variables of the data and configuration core, shared by
// every program of the suite. One instance per process, reachable through
// Globales(); tests reset it between cases.
namespace vt {

// The language table: texts by language (0..n, index 0 unused), item
// (0..last item) and section (0..last section). Anything outside the
// loaded dimensions reads as the empty text.
class TablaIdiomaT {
public:
    void resize(int lastLanguage, int lastItem, int lastSection);
    void clear() { *this = TablaIdiomaT(); }

    int lastLanguage() const { return languages_ - 1; }
    int lastItem() const { return items_ - 1; }
    int lastSection() const { return sections_ - 1; }
    bool isEmpty() const { return texts_.isEmpty(); }

    QString text(int language, int item, int section) const;
    // False when the position lies outside the table.
    bool set(int language, int item, int section, const QString& text);

private:
    qsizetype index(int language, int item, int section) const;

    int languages_ = 0;
    int items_ = 0;
    int sections_ = 0;
    QList<QString> texts_;
};

struct EstadoGlobal {
    // Folders, each ending in "/".
    QString RutaApp;         // the program folder
    QString RutaConf;        // RutaApp + "OMx/"
    QString RutaCCC;         // RutaApp + "CCC/"

    QString NombreSistema = QStringLiteral("Veltrano");
    QString NombreEmpresa;   // company name of the installation
    QString UsuarioActual;   // code of the logged-on user; empty before log-on

    // Database settings of the installation.
    QString TipoBD;
    QString ClaveBD;
    QString ServidorBD;
    QString UsuarioBD;
    QString CatalogoBD;
    QString CarpetaJet;
    QString CarpetaHojas;
    QString CadenaConfig;
    QString CadenaTrabajo;
    QString RutaImagenes;    // the images folder of VTDIREC.OMX

    // Language table.
    int IdiomaActual = 0;                      // 1 to 7 once loaded
    TablaIdiomaT TablaIdioma;
    std::array<int, 7> OrdenIdiomas{};         // display order, current language first
    // Which edition's texts the language file serves: "VT" (the main
    // edition, default) or "VQ" (the other edition, whose texts replace
    // the item before them).
    QString EdicionTextos = QStringLiteral("VT");

    // Security: the policy in force, the installation's initial password
    // (kept only as its bcrypt hash) and what a log-on sets.
    PoliticaSeguridadT PoliticaSeguridad;
    QString ClaveInicial;
    DerechosUsuarioT DerechosUsuario;
    QString DescUsuario;
    QString CorreoUsuario;
    QString UsuGrafi;
    QString UsuRepor;
    int UsuRColI = 0;
    int UsuRColF = 0;
    QString EstacionActual;
    QString ContraUsuario;
    // The automatic mail and the timed message box, installed by the
    // program (tests supply their own); without a timed box messages go to
    // the dialog layer's message box.
    MailHook Mail;
    MensaBoxHook MensaBox;
    // A run nobody watches (a report of the command line): its boxes are
    // answered with their default button, and a question whose default
    // would rewrite stored data defaults to no instead.
    bool Desatendido = false;

    // The configuration database, open for the whole run.
    db::Conexion ConConfig;
    // The current keys of the selection chain, and the kind of the current
    // format ("U" a union format).
    QString MaquinaActual;
    QString ProductoActual;
    QString FormatoActual;
    QString TipoFormato;
    // The characteristic records of the open sheet (element 0 holds its
    // column list), their history of specification limits and the limit set
    // the lookups return (0 E, 1 B, 2 C).
    ArregloCaracteristicas Caracteristicas;
    int NumCaracteristicas = 0;
    HistEspecificacionesT HistEspecificaciones;
    qint16 ConjEspVigente = 0;

    // Widths of the codes and first descriptions in force, read from the
    // catalog at start-up (AnchosCampos); forms cut typed codes to them.
    qint16 AnchoClaveUsu = 8, AnchoDescUsu = 40;
    qint16 AnchoClaveEst = 8, AnchoDescEst = 40;
    qint16 AnchoClaveMaq = 8, AnchoDescMaq = 40;
    qint16 AnchoClavePro = 16, AnchoDescPro = 40;
    qint16 AnchoClaveFrm = 8, AnchoDescFrm = 40;
    qint16 AnchoClaveCar = 8, AnchoDescCar = 40;
    qint16 AnchoClaveIns = 8, AnchoDescIns = 40;

    // The open data sheet: its database (the file below CarpetaHojas on
    // JET, the data database on a server), the connection string and its
    // three tables, named ready for SQL text.
    QString BaseHoja;
    QString CadenaDatos;
    QString TablaDatos;
    QString TablaLog;
    QString TablaAudit;
    // The report file last written by a grid report or a listing (opened
    // and mailed after it), and the row filter a grid's filter bar or a
    // listing's conditions built last.
    QString ArchivoReporte;
    QString FiltroActivo;
    // The set-up last copied in the characteristic set-up window and the one
    // it shows, the target of a paste: machine, product and characteristic.
    std::array<QString, 3> CopiaCxPOrigen;
    std::array<QString, 3> CopiaCxPDestino;
    // The open sheet's connection (on CadenaDatos), opened by the writers
    // of its log and audit trail when it is closed.
    db::Conexion ConDatos;
    // Alterations of Audit columns that failed in this run (sheet, table,
    // column and type), so that the structure check does not try them again
    // at every opening; a JET sheet keeps them in the file too.
    QStringList AlteracionesFallidas;

    void reset() { *this = EstadoGlobal(); }
};

EstadoGlobal& Globales();

// Sets RutaApp (the folder named by VELTRANO_HOME, else the executable's
// folder), RutaConf and RutaCCC.
void InitProgramFolders();

// The text of item `item` of section `section` in the current language.
QString LangText(int item, int section);

} // namespace vt
