#include "fuzz/FuzzSupport.h"

#include "fuzz/FuzzEntries.h"
#include "platform/vb/Locale.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace vt::fuzz {

namespace {

const Target kTargets[] = {
    {"jet_sql", JetSql},
    {"tablas_atributos", TablasAtributos},
    {"filtro", Filtro},
    {"criteria", Criteria},
    {"keyset_sql", KeysetSql},
    {"fecha_guardada", FechaGuardada},
    {"formula", Formula},
    {"script", Script},
    {"vb_convert", VbConvert},
    {"vb_input", VbInput},
    {"utf16_lines", Utf16Lines},
    {"idioma", Idioma},
    {"grafparm", GrafParm},
    {"seledata", SeleData},
    {"vtturn", VTTurn},
    {"vtimpre", VTImpre},
    {"vtviewer", VTViewer},
    {"coloresv", ColoresV},
    {"conf_items", ConfItems},
    {"hoja_antigua", HojaAntigua},
    {"bitacora", Bitacora},
    {"tramas", Tramas},
    {"plantilla_tid", PlantillaTid},
    {"plantilla_rtf", PlantillaRtf},
    {"numero_captura", NumeroCaptura},
    {"xlsx", Xlsx},
    {"separa_csv", SeparaCsv},
    {"texto_importacion", TextoImportacion},
    {"direccion_erp", DireccionErp},
    {"busca_hoja", BuscaHoja},
    {"mosaico", Mosaico},
    {"puertos", Puertos},
    {"series", Series},
    {"puntos_grafica", PuntosGrafica},
    {"definicion_reporte", DefinicionReporte},
    {"marcado_preview", MarcadoPreview},
    {"vtmail", VTMail},
    {"text2xml", Text2Xml},
    {"buzon_correo", BuzonCorreo},
    {"certificado_txt", CertificadoTxt},
    {"rol_txt", RolTxt},
    {"nombres_libro", NombresLibro},
    {"totales_cliente", TotalesCliente},
};

} // namespace

std::span<const Target> Targets()
{
    return kTargets;
}

Entry FindTarget(const char* name)
{
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, name) == 0)
            return t.entry;
    return nullptr;
}

void Init()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        // A GUI application without a display: the text reports' pages are
        // drawn, which needs fonts.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: its font caches stay reachable for the leak
        // check at exit.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
    vb::ResetLocale();
    Scratch();
}

QString Text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

QList<QByteArray> Parts(const std::uint8_t* data, std::size_t size, int max)
{
    QList<QByteArray> parts;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (int(parts.size()) < max - 1) {
        const void* sep = std::memchr(p, 0x1F, std::size_t(end - p));
        if (!sep)
            break;
        parts << QByteArray(p, qsizetype(static_cast<const char*>(sep) - p));
        p = static_cast<const char*>(sep) + 1;
    }
    parts << QByteArray(p, qsizetype(end - p));
    return parts;
}

QString Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vt-fuzz-XXXXXX"));
    return dir.path() + QLatin1Char('/');
}

db::Conexion NewScratchDatabase(const QString& name)
{
    const QString path = Scratch() + name;
    QFile::remove(path);
    db::Conexion::CreateJetDatabase(path);
    db::Conexion c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
           + QStringLiteral(";Jet OLEDB:Database Password=;"));
    return c;
}

QString WriteScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = Scratch() + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace vt::fuzz
