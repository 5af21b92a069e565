#include "tools/mksample/SampleInstallation.h"

#include "core/config/Idioma.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/security/SeguridadInstalacion.h"
#include "platform/LayerError.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/xlsx/Workbook.h"
#include "reports/ClaveCorreo.h"
#include "reports/Correo.h"
#include "reports/VTMail.h"
#include "sheet/HojasMuestra.h"
#include "sheet/InformeBusqueda.h"
#include "tools/mksample/SamplePictures.h"
#include "tools/mksample/SamplePlant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>

namespace vt::sample {

const char* const CompanyName = "Planta de Ejemplo, S.A.";

namespace {

QString writeCompany(const QString& path)
{
    QSaveFile f(path);
    // Line 1 the company, line 2 the installation code, line 3 free.
    bool ok = f.open(QIODevice::WriteOnly) && f.write("\xFF\xFE", 2) == 2
           && LineOutputUnicode(f, QString::fromUtf8(CompanyName)) && LineOutputUnicode(f, QStringLiteral("VT-DEMO-0001"))
           && LineOutputUnicode(f, QString());
    if (!ok || !f.commit())
        return path + QStringLiteral(": ") + f.errorString();
    return QString();
}

// A fresh initial password, so that no installation shares one.
QString randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return out;
}

// The user menus with one harmless example: a tool that opens the
// installation's picture folder.
QString writeMenu(const QString& omx, const QString& images)
{
    const files::TextResult r = files::writeLines1252(
        files::joinPath(omx, QStringLiteral("Menu.OMX")),
        {QStringLiteral("[MAIN]"), QStringLiteral("[GRAPH]"), QStringLiteral("[REPORT]"), QStringLiteral("[TOOL]"),
         QStringLiteral("\"Carpeta de imágenes / Pictures folder\", \"xdg-open ") + images + QStringLiteral("\", \"\""),
         QStringLiteral("[RICHTEXT]"), QStringLiteral("\"xdg-open\"")});
    return r.ok ? QString() : r.error;
}

// The chart heading's template with every field, as an ordinary RTF
// editor saves it (accents escaped, CR LF paragraph ends).
QString writeHeading(const QString& omx)
{
    static const char rtf[] =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green255\\blue160;\\red160\\green224\\blue255;}\r\n"
        "\\pard\\plain\\f0\\fs22\\b\\cf1 @TITUL\\par\r\n"
        "\\pard\\tx3000\\tx6000\\plain\\f0\\fs16\\cf2 Estaci\\'f3n: @ESTAC\\tab M\\'e1quina: @MAQUI\\tab Producto: @PRODU\\par\r\n"
        "\\pard\\tx3000\\tx6000\\plain\\f0\\fs16\\cf2 Formato: @FORMA\\tab Caracter\\'edstica: @CARAC\\tab Ruta: \\i @RUTA\\i0\\par\r\n"
        "\\pard\\tx3000\\tx6000\\plain\\f1\\fs16\\cf1 @FEINI\\tab @FEFIN\\tab Filtro: @FILTR\\par\r\n"
        "}\r\n";
    QFile f(files::joinPath(omx, QStringLiteral("VLTRHEAD.RTF")));
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf, qint64(sizeof rtf - 1)) != qint64(sizeof rtf - 1))
        return f.fileName() + QStringLiteral(": ") + f.errorString();
    return QString();
}

// A template of the general search's report in the certificate folder:
// the selection, the diameter's statistics, its values downward and its
// two charts, each cell named by the code the report fills it with.
QString writeSearchTemplate(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return folder + QStringLiteral(": cannot create the folder");
    try {
        xlsx::Workbook libro = xlsx::Workbook::create({QStringLiteral("Informe")});
        const QString hoja = QStringLiteral("Informe");
        libro.setText(0, 1, 1, QString::fromUtf8("Informe de búsqueda · Search report"));
        const struct {
            const char* etiqueta;
            const char* nombre;
        } filas[] = {{"Usuario · User", "NU"},
                     {"Estación · Station", "NE"},
                     {"Máquina · Machine", "NM"},
                     {"Producto · Product", "NP"},
                     {"Formato · Format", "NF"},
                     {"", nullptr},
                     {"Característica · Characteristic", "NC_DIAM"},
                     {"Unidad · Unit", "UC_DIAM"},
                     {"Límite inferior · Lower limit", "EI_DIAM"},
                     {"Nominal", "EC_DIAM"},
                     {"Límite superior · Upper limit", "ES_DIAM"},
                     {"Datos · Values", "ND_DIAM"},
                     {"Mínimo · Minimum", "MI_DIAM"},
                     {"Máximo · Maximum", "MA_DIAM"},
                     {"Media · Mean", "AV_DIAM"},
                     {"Desv. estándar · Std. deviation", "SS_DIAM"},
                     {"Cp", "CP_DIAM"},
                     {"Cpk", "CK_DIAM"},
                     {"Pp", "PP_DIAM"},
                     {"Ppk", "PK_DIAM"}};
        int fila = 3;
        for (const auto& f : filas) {
            if (f.nombre) {
                libro.setText(0, fila, 1, QString::fromUtf8(f.etiqueta));
                libro.addName({QString::fromLatin1(f.nombre), -1, hoja + QStringLiteral("!$B$") + vb::CStr(fila)});
            }
            ++fila;
        }
        libro.setText(0, 2, 12, QString::fromUtf8("Valores · Values"));
        libro.addName({QStringLiteral("VR_DIAM"), -1, hoja + QStringLiteral("!$L$3")});
        libro.addName({QStringLiteral("HI_DIAM"), -1, hoja + QStringLiteral("!$D$3:$J$20")});
        libro.addName({QStringLiteral("VG_DIAM"), -1, hoja + QStringLiteral("!$D$22:$J$40")});
        libro.save(files::joinPath(folder, QString::fromUtf8("Informe de búsqueda.xlsx")));
        return QString();
    } catch (const LayerError& e) {
        return folder + QStringLiteral(": ") + e.description();
    }
}

// The database entries: the images folder, the JET catalog folder and a
// server entry to switch to, as a new installation starts with them.
QString writeDirectories(const QString& omx, const QString& app)
{
    const files::TextResult r = files::writeLines1252(
        files::joinPath(omx, QStringLiteral("VTDIREC.OMX")),
        {QStringLiteral("[IMAGE]"), app + QStringLiteral("Tutorial/Image/"), QStringLiteral("[JET4]"), app + QStringLiteral("Tutorial/"),
         QStringLiteral("[SQLSERVER]"), QStringLiteral("SERVER"), QStringLiteral("Veltrano"), QStringLiteral("veltrano")});
    return r.ok ? QString() : r.error;
}

// The definitions of the catalog listings, from the sources' UTF-8 text
// into "_Reports/" as the installation's text files (Windows-1252, CR LF).
QString writeListings(const QString& app)
{
    const QString reports = app + QStringLiteral("_Reports");
    if (!QDir().mkpath(reports))
        return reports + QStringLiteral(": cannot create the folder");
    const QDir sources(QString::fromLatin1(VT_LISTADOS_DIR));
    const QFileInfoList found = sources.entryInfoList({QStringLiteral("*RPT.PRO")}, QDir::Files);
    if (found.isEmpty())
        return sources.path() + QStringLiteral(": no listing definitions");
    for (const QFileInfo& fi : found) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return f.fileName() + QStringLiteral(": ") + f.errorString();
        const files::TextResult r = files::writeLines1252(files::joinPath(reports, fi.fileName()),
                                                          files::splitLines(QString::fromUtf8(f.readAll())));
        if (!r.ok)
            return r.error;
    }
    return QString();
}

// The mail settings: the three templates and SMTP on this computer, no
// log-in; the key that protects a password, once one is saved.
QString writeMail(const QString& omx)
{
    DatosVTMail d;
    d.Subject = {QStringLiteral("Reporte de Veltrano"), QStringLiteral("Usuario bloqueado"),
                 QStringLiteral("Valor crítico rechazado")};
    d.Mensaje = {QStringLiteral("Se adjunta el reporte %Attach.\r\n\r\nEnviado por Veltrano.\r\n"),
                 QStringLiteral("Aviso de seguridad:\r\n%User\r\n\r\nEnviado por Veltrano.\r\n"),
                 QStringLiteral("Se rechazó un valor de una característica crítica.\r\nMáquina: %Machine\r\n"
                                "Proceso: %Process\r\n%Data\r\n\r\nEnviado por Veltrano.\r\n")};
    d.SMTP = true;
    d.Host = QStringLiteral("localhost");
    d.Port = QStringLiteral("25");
    d.From = QStringLiteral("veltrano@localhost");
    const ErrorInfo e = Guardar(files::joinPath(omx, ArchivoVTMail), d);
    if (e.number != 0)
        return e.description;
    return EscribeClaveCorreo(omx);
}

} // namespace

QString WriteInstallation(const QString& folder, const QString& shippedOMx, const QString& claveInicial, QString* claveUsada)
{
    const QString omx = files::joinPath(folder, QStringLiteral("OMx"));
    if (!QDir().mkpath(omx))
        return omx + QStringLiteral(": cannot create the folder");
    const QDir shipped(shippedOMx);
    if (!shipped.exists())
        return shippedOMx + QStringLiteral(": the build has written no configuration files");
    for (const QFileInfo& fi : shipped.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        const files::TextResult r = files::copyFile(fi.absoluteFilePath(), files::joinPath(omx, fi.fileName()));
        if (!r.ok)
            return r.error;
    }
    QString error = writeCompany(files::joinPath(omx, QStringLiteral("VTCompa.OMX")));
    if (!error.isEmpty())
        return error;

    const QString app = QDir(folder).absolutePath() + u'/';
    const QString tutorial = app + QStringLiteral("Tutorial/");
    if (!QDir().mkpath(tutorial + QStringLiteral("Image")))
        return tutorial + QStringLiteral(": cannot create the folder");
    if (!(error = writeDirectories(omx, app)).isEmpty())
        return error;
    if (!(error = WritePictures(tutorial + QStringLiteral("Image"), omx)).isEmpty())
        return error;
    if (!(error = WriteManual(app)).isEmpty())
        return error;
    if (!(error = writeMenu(omx, tutorial + QStringLiteral("Image"))).isEmpty())
        return error;
    if (!(error = writeHeading(omx)).isEmpty())
        return error;
    if (!(error = writeSearchTemplate(app + QStringLiteral("CCC"))).isEmpty())
        return error;
    if (!(error = writeListings(app)).isEmpty())
        return error;
    // The sample's charts take every row of the column: a first chart on
    // the sample sheets would otherwise show the first row only.
    {
        ParamGraficaT p;
        p.ModoDesde = ModoSeleccion::PrimerValor;
        p.ModoHasta = ModoSeleccion::PrimerValor;
        if (!files::writeLines1252(files::joinPath(omx, QStringLiteral("SeleData.OMX")), LineasSeleData(p)).ok)
            return omx + QStringLiteral(": cannot write the data selection");
    }
    // The program refuses to start without its chart, selection, print,
    // shift and colour files, so a new installation gets their defaults.
    if (!EscribeArchivosIniciales(omx))
        return omx + QStringLiteral(": cannot write the initial configuration files");
    // The sample's charts watch two run rules in every group, so that a
    // new user sees the alarms where the sample's data break them: a point
    // beyond a control limit, and 7 of 7 points on one side of the centre.
    {
        const QString ruta = files::joinPath(omx, QStringLiteral("GrafParm.OMX"));
        ParamGraficaT p;
        if (!LeeGrafParm(ruta, p).ok())
            return ruta + QStringLiteral(": cannot read the chart settings");
        // Rule 1 is always 1 of 1; its sizes are stored as such.
        for (int grupo = 1; grupo <= 4; ++grupo)
            for (int regla : {1, 8}) {
                const size_t k = size_t(grupo * 13 + regla);
                p.ReglasActivas[k] = 1;
                p.ReglasN[k] = regla == 1 ? 1 : 7;
                p.ReglasM[k] = regla == 1 ? 1 : 7;
            }
        // The EWMA weighs the newest point by the usual 0.2.
        p.Lambda = 0.2;
        if (!files::writeLines1252(ruta, LineasGrafParm(p)).ok)
            return ruta + QStringLiteral(": cannot write the chart settings");
    }
    const QString clave = claveInicial.isEmpty() ? randomPassword() : claveInicial;
    if (claveUsada)
        *claveUsada = clave;
    if (!(error = EscribeSeguridadInstalacion(omx, clave, false)).isEmpty())
        return error;
    // The key that protects the workbooks the search report fills.
    if (!(error = EscribeClaveProteccionLibros(omx, randomPassword())).isEmpty())
        return error;
    if (!(error = writeMail(omx)).isEmpty())
        return error;
    // The model files beside the programs, and the plant's catalog.
    for (const QString& e : {CreaCatalogoVacio(app + QStringLiteral("VeltranoVacia.MDB")), CreaMDBBasica(app + QStringLiteral("MDBBASICA.MDB")),
                             CreaMDBVacia(app + QStringLiteral("MDBVACIA.MDB")), CreaVltrWork(app + QStringLiteral("VLTRWORK.MDB")),
                             WriteSamplePlant(tutorial + QStringLiteral("Veltrano.MDB"), clave)})
        if (!e.isEmpty())
            return e;
    // Sheets with captured rows, so that a new installation has data to
    // open and chart at once; they lie where VTDIREC.OMX puts the JET files.
    return CreaHojasMuestra(app, tutorial);
}

QString WriteMorvel(const QString& folder)
{
    const QString app = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString tutorial = app + QStringLiteral("Tutorial/");
    QString error = AddMorvel(tutorial + QStringLiteral("Veltrano.MDB"));
    if (!error.isEmpty())
        return error;
    QDir().mkpath(tutorial + QStringLiteral("Morvel"));
    // The capability-compliance listing: every column of MR5, the period
    // through {@PERIODO}.
    const QStringList columnas{"Caracteristica", "Formato", "Maquina", "Proceso", "Tipo", "Datos", "DatosP", "Media",
                               "DesvStd", "EspInf", "EspSup", "CtlInf", "CtlSup", "Minimo", "Maximo", "DC", "pDC",
                               "DE_DC", "pDE_DC", "FE", "pFE", "Cnf", "CPK", "PPK"};
    QStringList mr5{QStringLiteral("[TITULOS]"), QStringLiteral("\"MR5\""),
                    QStringLiteral("\"Habilidad Cumplimiento\t{@PERIODO}\""),
                    u'"' + columnas.join(u'\t') + u'"', QStringLiteral("\"\""), QStringLiteral("\"\""),
                    QStringLiteral("[CONSULTA]"), QStringLiteral("\"MR5\""), QStringLiteral("[COLUMNAS]"),
                    QStringLiteral("\"N\",\"N\",\"N\"")};
    mr5 << QString::number(columnas.size());  // Qt form: a count in the definition file
    for (const QString& c : columnas)
        mr5 << QStringLiteral("1,\"") + c + u'"';
    mr5 << QStringLiteral("[FIN]");
    for (const auto& [ruta, lineas] :
         {std::pair{tutorial + QStringLiteral("Morvel/ROL.TXT"), RolMorvel({2024, 2025, 2026})},
          std::pair{tutorial + QStringLiteral("Morvel/MR5.RPT"), mr5},
          std::pair{app + QStringLiteral("OMx/VTPerfil.OMX"), QStringList{QStringLiteral("Cliente=Morvel")}}})
        if (!files::writeLines1252(ruta, lineas).ok)
            return ruta + QStringLiteral(": cannot be written");
    const auto columna = [](const char* nombre, const char* tipo, double nominal, double desviacion, double inferior,
                            double superior, const QStringList& valores = {}) {
        ColumnaMuestra c;
        c.nombre = QLatin1String(nombre);
        c.tipo = QLatin1String(tipo);
        c.ancho = valores.isEmpty() ? 9 : 14;
        c.nominal = nominal;
        c.desviacion = desviacion;
        c.inferior = inferior;
        c.superior = superior;
        c.decimales = 1;
        c.valores = valores;
        return c;
    };
    QList<HojaMuestra> hojas{{QStringLiteral("TONELAJE"), QStringLiteral("TONELAJE"), QStringLiteral("TONELAJE"),
                              {columna("TFAMA", "V", 12, 3, 0, 1000), columna("TFAMB", "V", 5, 1, 0, 1000)}}};
    for (const auto& [m, p] : {std::pair{"L1", "PAN-A"}, {"L2", "PAN-A"}, {"L1", "PAN-B"}, {"L2", "PAN-C"}})
        hojas << HojaMuestra{QStringLiteral("CALIDAD"), QLatin1String(m), QLatin1String(p),
                             {columna("PESO", "V", 100, 1.8, 95, 105), columna("HUMED", "V", 12, 0.8, 10, 14),
                              columna("SELLO", "L", 0, 0, 0, 0, {"OK", "OK", "OK", "OK", "R1"}),
                              columna("PIEZAS", "A", 5, 0, 2, 8), columna("NOTAS", "V", 20, 2, 0, 40),
                              columna("CODIGO", "L", 0, 0, 0, 0, {"L001", "L002", "L003"}),
                              columna("CADUCI", "L", 0, 0, 0, 0, {"250120", "250121"})}};
    return CreaHojasMuestra(app, tutorial, QString(), 300, hojas);
}

} // namespace vt::sample
