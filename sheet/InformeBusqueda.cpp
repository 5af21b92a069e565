#include "sheet/InformeBusqueda.h"

#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "dialogs/VentanaSustituta.h"
#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"
#include "platform/xlsx/Workbook.h"
#include "dialogs/Documentos.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>

namespace vt {

namespace {

constexpr int kSeccion = 68;
const QString ArchivoClave = QStringLiteral("VTLibros.OMX");

// Chart kinds of the windows the report embeds.
constexpr int KindControl = 1;       // GrVar
constexpr int KindHistograma = 14;   // Histo
constexpr int KindColectivo = 15;    // HistoCol

// How a step of the run failed, as the spreadsheet program's errors did.
enum class Fin { Sigue, Termina };

QByteArray png(const QImage& img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QString descripcion(const std::array<QString, 8>& d, int idioma)
{
    return vb::Trim(d[size_t(idioma >= 1 && idioma <= 7 ? idioma : 1)]);
}

} // namespace

QString LeeClaveProteccionLibros(const QString& rutaConf)
{
    QStringList lines;
    const files::TextResult r = files::readLines1252(files::resolve(files::joinPath(rutaConf, ArchivoClave)), &lines);
    if (!r.ok || lines.isEmpty())
        return {};
    return lines.first();
}

QString EscribeClaveProteccionLibros(const QString& rutaConf, const QString& clave)
{
    const QString path = files::joinPath(rutaConf, ArchivoClave);
    // The file is made private before the key is in it.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return path + QStringLiteral(": ") + f.errorString();
    }
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return path + QStringLiteral(": cannot restrict its permissions");
    const files::TextResult r = files::writeLines1252(path, {clave});
    if (!r.ok)
        return r.error;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

InformeBusqueda::InformeBusqueda(const BusquedaGeneral& busqueda) : b_(busqueda) {}

bool InformeBusqueda::Llenable(const QString& nombreDefinido) const
{
    static const QStringList encabezados = {
        QStringLiteral("CU"), QStringLiteral("NU"), QStringLiteral("CE"), QStringLiteral("NE"), QStringLiteral("SN"),
        QStringLiteral("BE"), QStringLiteral("CM"), QStringLiteral("NM"), QStringLiteral("MN"), QStringLiteral("BM"),
        QStringLiteral("CP"), QStringLiteral("NP"), QStringLiteral("PN"), QStringLiteral("BP"), QStringLiteral("CF"),
        QStringLiteral("NF"), QStringLiteral("FN"), QStringLiteral("BF")};
    static const QStringList sinColumna = {QStringLiteral("NE_"), QStringLiteral("NM_"), QStringLiteral("NP_"),
                                           QStringLiteral("NF_"), QStringLiteral("VU_"), QStringLiteral("HC_")};
    static const QStringList deColumna = {
        QStringLiteral("HI_"), QStringLiteral("VG_"), QStringLiteral("CC_"), QStringLiteral("NC_"), QStringLiteral("CN_"),
        QStringLiteral("UC_"), QStringLiteral("ES_"), QStringLiteral("EC_"), QStringLiteral("EI_"), QStringLiteral("ND_"),
        QStringLiteral("AV_"), QStringLiteral("MI_"), QStringLiteral("MA_"), QStringLiteral("SD_"), QStringLiteral("SS_"),
        QStringLiteral("PP_"), QStringLiteral("PK_"), QStringLiteral("SR_"), QStringLiteral("CP_"), QStringLiteral("CK_"),
        QStringLiteral("TS_"), QStringLiteral("TC_"), QStringLiteral("TK_"), QStringLiteral("FA_"), QStringLiteral("FI_"),
        QStringLiteral("FB_"), QStringLiteral("ZU_"), QStringLiteral("ZT_"), QStringLiteral("ZL_"), QStringLiteral("VA_"),
        QStringLiteral("VR_")};
    const QString nombre = vb::UCase(nombreDefinido);
    if (encabezados.contains(nombre) || sinColumna.contains(nombre.left(3)))
        return true;
    return nombreDefinido.size() >= 4 && deColumna.contains(nombre.left(3)) && b_.UbicaCol(nombreDefinido.mid(3)) >= 1;
}

QString InformeBusqueda::NombresQueFaltan(const xlsx::Workbook& libro) const
{
    QStringList otros;
    for (const xlsx::DefinedName& n : libro.names()) {
        if (Llenable(n.name))
            return QString();
        otros << n.name;
    }
    // An example for the search made: the first result column with a key.
    QString clave = QStringLiteral("DIAM");
    for (qsizetype c = 10; c < b_.CaracteristicasBusqueda.size(); ++c)
        if (!vb::Trim(b_.CaracteristicasBusqueda[c].ClaveCar).isEmpty()) {
            clave = vb::Trim(b_.CaracteristicasBusqueda[c].ClaveCar);
            break;
        }
    QString texto = LangText(52, kSeccion) + QStringLiteral("\n\n")
        + LangText(53, kSeccion).replace(QStringLiteral("%1"), QStringLiteral("NC_%1, AV_%1, VR_%1, HI_%1").arg(clave));
    if (!otros.isEmpty())
        texto += QStringLiteral("\n\n") + LangText(54, kSeccion) + u' ' + otros.mid(0, 20).join(QStringLiteral(", "));
    return texto;
}

QString InformeBusqueda::NombreResultado(const QString& plantilla, const QDateTime& cuando)
{
    const QFileInfo f(plantilla);
    return f.absolutePath() + u'/' + f.completeBaseName() + u'_' +
           vb::FormatDate(vb::ToDate(cuando), QStringLiteral("yymmdd_hhnnss")) + QStringLiteral(".xlsx");
}

void InformeBusqueda::CreaDatosGrafica() const
{
    const int C = b_.Valores.columnas();
    db::Recordset rs;
    static const char* const fijos[] = {"Renglon", "Producto", "Maquina", "Formato", "N",
                                        "Fecha",   "Turno",    "Operador", "Bitacora", "Flags"};
    static const int tipos[] = {db::adtype::Integer, db::adtype::VarWChar, db::adtype::VarWChar, db::adtype::VarWChar,
                                db::adtype::Integer, db::adtype::Date,     db::adtype::Integer,  db::adtype::VarWChar,
                                db::adtype::VarWChar, db::adtype::VarWChar};
    static const int anchos[] = {0, 30, 30, 30, 0, 0, 0, 10, 1000, 30};
    QStringList usados;
    for (int c = 0; c <= std::min(C, 9); ++c) {
        rs.AppendField(QString::fromLatin1(fijos[c]), tipos[c], anchos[c], true);
        usados << QString::fromLatin1(fijos[c]).toUpper();
    }
    for (int c = 10; c <= C; ++c) {
        const RegCaracteristica& reg = b_.CaracteristicasBusqueda[c];
        // The same characteristic under a second analysis kind cannot take
        // its key again: the later field is named by its search key.
        QString nombre = reg.ClaveCar;
        if (usados.contains(vb::UCase(nombre)))
            nombre = reg.ClaveBusqueda;
        usados << vb::UCase(nombre);
        const QString t = vb::UCase(vb::Trim(reg.TipoAnalisis));
        if (t == u"V" || t == u"A")
            rs.AppendField(nombre, db::adtype::Double, 0, true);
        else
            rs.AppendField(nombre, db::adtype::VarWChar, 30, true);
    }
    rs.OpenFabricated();
    for (qint64 r = 1; r <= b_.Valores.filas(); ++r) {
        rs.AddNew();
        rs.setValue(0, QVariant(qint32(r)));
        for (int c = 1; c <= C; ++c) {
            if (b_.Valores.vacio(r, c))
                continue;
            const int tipo = c <= 9 ? tipos[c] : rs.field(c).Type();
            if (tipo == db::adtype::Double || tipo == db::adtype::Integer) {
                if (auto x = b_.Valores.numero(r, c))
                    rs.setValue(c, tipo == db::adtype::Integer ? QVariant(vb::CLng(*x)) : QVariant(*x));
                else if (vb::IsNumeric(b_.Valores.texto(r, c)))
                    rs.setValue(c, tipo == db::adtype::Integer ? QVariant(vb::CLng(vb::CDbl(b_.Valores.texto(r, c))))
                                                              : QVariant(vb::CDbl(b_.Valores.texto(r, c))));
            } else if (tipo == db::adtype::Date) {
                rs.setValue(c, b_.Valores.valor(r, c));
            } else {
                rs.setValue(c, vb::Left(b_.Valores.texto(r, c), c == 8 ? 1000 : 30));
            }
        }
        rs.Update();
    }
    if (b_.Valores.filas() > 0)
        rs.MoveFirst();
    Seleccion().RsAnalisis = rs;
    Seleccion().CaracteristicasBusqueda = b_.CaracteristicasBusqueda;
}

namespace {

QImage graficaPorDefecto(int tipo, int columna, const QString& tipGra)
{
    VentanaGrafica* w = HayVentana(tipo) ? CreaVentana(tipo) : VentanaSustituta::Crea(nullptr);
    if (!w)
        return {};
    w->DataProcType = QStringLiteral("DialBuscG");
    w->ColAbs = qint16(columna);
    w->TipGra = tipGra;
    w->AutoUnload = true;
    w->ClipatUnload = true;
    QImage img = w->MuestraModal();
    // The window leaves its picture on the clipboard as it unloads.
    if (img.isNull())
        img = QApplication::clipboard()->image();
    return img;
}

// One step of the run: its text for the error message, and what its
// failure does. A workbook refusal (1004) asks whether to try again.
bool paso(const QString& texto, const std::function<void()>& accion, bool& termina)
{
    for (;;) {
        try {
            accion();
            return true;
        } catch (const LayerError& e) {
            const QString msg = QStringLiteral("DialBuscG_CmdReport.\nDoing ") + texto + QStringLiteral("\n\n") +
                                e.source() + u'\n' + NumberText(e.number()) + QStringLiteral(".- ") + e.description();
            if (e.number() == xlsx::err::Refused) {
                const ui::Answer a = ui::MsgBox(msg + QStringLiteral("\n\n") + LangText(10, 6) + u'\n' + LangText(11, 6),
                                                ui::Buttons::YesNo, ui::Icon::Exclamation);
                if (a == ui::Answer::Yes)
                    continue;
                return false;
            }
            vb::SetMousePointer(vb::pointer::Default);
            ui::MsgBox(MaskPasswords(msg + QStringLiteral("\n\n") + LangText(12, 6)), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
            termina = true;
            return false;
        }
    }
}

} // namespace

QString InformeBusqueda::cmdReport_Click()
{
    const EstadoGlobal& g = Globales();
    ui::FileRequest req;
    req.mode = ui::FileMode::Open;
    req.filter = QStringLiteral("Libros de Excel (*.xls;*.xlsx)|*.xls;*.xlsx");
    // An installation without its certificate folder starts in its own.
    req.initialDir = QFileInfo(g.RutaCCC).isDir() ? g.RutaCCC : g.RutaApp;
    const std::optional<QString> elegido = ui::current().chooseFile(req);
    if (!elegido || elegido->isEmpty())
        return {};
    const QString hecho = Ejecuta(*elegido);
    if (!hecho.isEmpty())
        ViewDocumento(hecho);
    return hecho;
}

QString InformeBusqueda::Ejecuta(const QString& plantilla)
{
    auto muestra = [this](const QString& t) {
        if (progreso)
            progreso(t);
    };
    vb::SetMousePointer(vb::pointer::Hourglass);
    muestra(LangText(40, kSeccion) + u' ' + QFileInfo(plantilla).fileName());
    bool termina = false;
    xlsx::Workbook libro;
    try {
        libro = xlsx::Workbook::open(plantilla);
    } catch (const LayerError& e) {
        // A template that cannot be opened ends the run: there is nothing
        // to fill, and nothing is written.
        vb::SetMousePointer(vb::pointer::Default);
        ui::MsgBox(QStringLiteral("DialBuscG_CmdReport.\nDoing Workbooks.Open ") + plantilla + QStringLiteral("\n\n") +
                       e.source() + u'\n' + NumberText(e.number()) + QStringLiteral(".- ") + e.description() +
                       QStringLiteral("\n\n") + LangText(12, 6),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
        muestra(QString());
        return {};
    }

    const EstadoGlobal& g = Globales();
    const EstadoPrincipal& p = Principal();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    // Descriptions of the current format, read once, on first use.
    std::optional<std::array<QString, 8>> descFormato;
    auto formato = [&](int idioma) {
        if (!descFormato) {
            descFormato.emplace();
            try {
                db::Conexion con;
                con.Open(g.CadenaConfig);
                db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * From FRM Where FRMCLAVE = ?"),
                                                     db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                                                     {vb::Trim(g.FormatoActual)});
                for (int l = 1; l <= 7 && !rs.Eof(); ++l)
                    (*descFormato)[size_t(l)] = rs.field(QStringLiteral("FRMDESC") + vb::CStr(l)).Value().toString();
            } catch (const LayerError&) {
                // A catalog without the format leaves its descriptions empty,
                // as an empty selection does.
            }
        }
        return descripcion(*descFormato, idioma);
    };
    const std::map<QString, std::function<QString()>> encabezados = {
        {QStringLiteral("CU"), [&] { return g.UsuarioActual; }},
        {QStringLiteral("NU"), [&] { return vb::Trim(g.DescUsuario); }},
        {QStringLiteral("CE"), [&] { return g.EstacionActual; }},
        {QStringLiteral("NE"), [&] { return descripcion(p.DescEstacion, 1); }},
        {QStringLiteral("SN"), [&] { return descripcion(p.DescEstacion, 2); }},
        {QStringLiteral("BE"), [&] { return descripcion(p.DescEstacion, 3); }},
        {QStringLiteral("CM"), [&] { return g.MaquinaActual; }},
        {QStringLiteral("NM"), [&] { return descripcion(p.DescMaquina, 1); }},
        {QStringLiteral("MN"), [&] { return descripcion(p.DescMaquina, 2); }},
        {QStringLiteral("BM"), [&] { return descripcion(p.DescMaquina, 3); }},
        {QStringLiteral("CP"), [&] { return g.ProductoActual; }},
        {QStringLiteral("NP"), [&] { return descripcion(p.DescProducto, 1); }},
        {QStringLiteral("PN"), [&] { return descripcion(p.DescProducto, 2); }},
        {QStringLiteral("BP"), [&] { return descripcion(p.DescProducto, 3); }},
        {QStringLiteral("CF"), [&] { return g.FormatoActual; }},
        {QStringLiteral("NF"), [&] { return formato(1); }},
        {QStringLiteral("FN"), [&] { return formato(2); }},
        {QStringLiteral("BF"), [&] { return formato(3); }},
    };

    if (const QString falta = NombresQueFaltan(libro); !falta.isEmpty()) {
        // Nothing of the search would reach the workbook: no copy is made.
        vb::SetMousePointer(vb::pointer::Default);
        ui::MsgBox(plantilla + QStringLiteral("\n\n") + falta, ui::Buttons::Ok, ui::Icon::Exclamation);
        muestra(QString());
        return {};
    }

    bool datosGrafica = false;
    // The names whose text was longer than a cell holds: cut, and said in
    // the report's line once the run is over.
    QStringList cortados;
    const auto& nombres = libro.names();
    const int total = int(nombres.size());
    for (int i = 0; i < total && !termina; ++i) {
        const xlsx::DefinedName& n = nombres[size_t(i)];
        muestra(vb::CStr(i + 1) + u'/' + vb::CStr(total) + QStringLiteral("  ") + n.name + n.refersTo());
        if (n.formula.contains(QLatin1String("#NAME?")))
            continue;
        const auto areas = n.areas();
        if (!areas)
            continue;
        const QString pasoCelda = QStringLiteral("Set Celda = ") + n.refersTo();
        const QString nombre = vb::UCase(n.name);

        // Writes into every cell of every area of the name.
        auto escribe = [&](const std::function<void(int hoja, int fila, int col)>& pon) {
            paso(pasoCelda,
                 [&] {
                     for (const auto& a : *areas) {
                         const int h = libro.sheetIndex(a.sheet);
                         if (h < 0)
                             throw LayerError(xlsx::err::Refused, xlsx::errSource(),
                                              QStringLiteral("The sheet \"%1\" does not exist.").arg(a.sheet));
                         for (int r = a.row1; r <= a.row2; ++r)
                             for (int c = a.col1; c <= a.col2; ++c)
                                 pon(h, r, c);
                     }
                 },
                 termina);
        };
        auto mideTexto = [&](const QString& t) {
            if (t.size() > xlsx::Workbook::MaxCellText && !cortados.contains(n.name))
                cortados << n.name;
        };
        auto texto = [&](const QString& t) {
            mideTexto(t);
            escribe([&](int h, int r, int c) { libro.setText(h, r, c, t); });
        };
        auto numero = [&](double x) { escribe([&](int h, int r, int c) { libro.setNumber(h, r, c, x); }); };
        auto imagen = [&](int tipo, int columna, const QString& tipGra) {
            if (!datosGrafica) {
                CreaDatosGrafica();
                datosGrafica = true;
            }
            // The chart windows draw on the event loop; their picture is
            // taken once they have unloaded.
            vb::DoEvents();
            const QImage img = grafica ? grafica(tipo, columna, tipGra) : graficaPorDefecto(tipo, columna, tipGra);
            if (img.isNull())
                return;
            paso(QStringLiteral("ExcelPaste ") + n.refersTo(), [&] { libro.addPicture(areas->front(), png(img), n.name); },
                 termina);
        };

        if (auto h = encabezados.find(nombre); h != encabezados.end()) {
            texto(h->second());
            continue;
        }
        const QString prefijo = nombre.left(3);
        const QString resto = n.name.mid(3);
        if (prefijo == u"NE_" || prefijo == u"NM_" || prefijo == u"NP_" || prefijo == u"NF_") {
            int idioma = int(vb::Val(resto));
            if (idioma < 1 || idioma > 7)
                idioma = 1;
            if (prefijo == u"NE_")
                texto(descripcion(p.DescEstacion, idioma));
            else if (prefijo == u"NM_")
                texto(descripcion(p.DescMaquina, idioma));
            else if (prefijo == u"NP_")
                texto(descripcion(p.DescProducto, idioma));
            else
                texto(formato(idioma));
            continue;
        }
        if (prefijo == u"VU_") {
            texto(ui::InputBox(LangText(9, kSeccion) + u' ' + resto, LangText(8, kSeccion)));
            continue;
        }
        if (prefijo == u"HC_") {
            Seleccion().CaractSelec = n.name.mid(2);
            imagen(KindColectivo, 0, QStringLiteral("HCOL"));
            continue;
        }
        if (n.name.size() < 4 || n.name[2] != u'_')
            continue;
        const int c = b_.UbicaCol(resto);
        if (c < 1)
            continue;
        const RegCaracteristica& reg = b_.CaracteristicasBusqueda[c];
        const EstadisticaColumna e =
            size_t(c) < b_.estadisticas.size() ? b_.estadisticas[size_t(c)] : EstadisticaColumna{};
        const QString opcion = vb::UCase(vb::Trim(pg.CCpk));
        std::optional<double> s;
        if (opcion == u"CP" || opcion == u"1/CP")
            s = e.SDRD2;
        else if (opcion == u"PP" || opcion == u"1/PP" || opcion == u"CM")
            s = e.SDSSD;
        else if (opcion == u"CPM")
            s = e.SDRG;
        const std::map<QString, std::function<void()>> columna = {
            {QStringLiteral("HI_"), [&] { imagen(KindHistograma, c, QString()); }},
            {QStringLiteral("VG_"), [&] { imagen(KindControl, c, QString()); }},
            {QStringLiteral("CC_"), [&] { texto(reg.ClaveCar); }},
            {QStringLiteral("NC_"), [&] { texto(reg.Descripciones[1]); }},
            {QStringLiteral("CN_"), [&] { texto(reg.Descripciones[2]); }},
            {QStringLiteral("UC_"), [&] { texto(reg.Unidad); }},
            {QStringLiteral("ES_"), [&] { numero(reg.EspSup); }},
            {QStringLiteral("EC_"), [&] { numero(reg.EspNom); }},
            {QStringLiteral("EI_"), [&] { numero(reg.EspInf); }},
            {QStringLiteral("ND_"), [&] { escribe([&](int h, int r, int cc) { libro.setInteger(h, r, cc, e.NDatos); }); }},
            {QStringLiteral("AV_"), [&] { numero(e.Media); }},
            {QStringLiteral("MI_"), [&] { numero(e.Min); }},
            {QStringLiteral("MA_"), [&] { numero(e.Max); }},
            {QStringLiteral("SD_"), [&] { numero(e.SDRMC); }},
            {QStringLiteral("SS_"), [&] { numero(e.SDSSD); }},
            {QStringLiteral("PP_"), [&] { numero(e.PP); }},
            {QStringLiteral("PK_"), [&] { numero(e.PPK); }},
            {QStringLiteral("SR_"), [&] { numero(e.SDRD2); }},
            {QStringLiteral("CP_"), [&] { numero(e.CP); }},
            {QStringLiteral("CK_"), [&] { numero(e.CPK); }},
            {QStringLiteral("TS_"), [&] { numero(e.SDRG); }},
            {QStringLiteral("TC_"), [&] { numero(e.CPM); }},
            {QStringLiteral("TK_"), [&] { numero(e.CPMK); }},
            {QStringLiteral("FA_"), [&] { numero(e.acns); }},
            {QStringLiteral("FI_"), [&] { numero(e.acn); }},
            {QStringLiteral("FB_"), [&] { numero(e.acni); }},
            {QStringLiteral("ZU_"), [&] { if (s) numero(DivSegura(reg.EspSup - e.Media, *s)); }},
            {QStringLiteral("ZT_"), [&] { if (s) numero(DivSegura(e.Media - reg.EspNom, *s)); }},
            {QStringLiteral("ZL_"), [&] { if (s) numero(DivSegura(e.Media - reg.EspInf, *s)); }},
            {QStringLiteral("VA_"), [&] {
                 if (b_.Valores.filas() < 1 || b_.Valores.vacio(1, c))
                     return;
                 if (auto x = b_.Valores.numero(1, c))
                     numero(*x);
                 else
                     texto(b_.Valores.texto(1, c));
             }},
            {QStringLiteral("VR_"), [&] {
                 const xlsx::Area& a = areas->front();
                 const int h = libro.sheetIndex(a.sheet);
                 if (!paso(QStringLiteral("Set Hoja = Celda.Parent"),
                           [&] {
                               if (h < 0)
                                   throw LayerError(xlsx::err::Refused, xlsx::errSource(),
                                                    QStringLiteral("The sheet \"%1\" does not exist.").arg(a.sheet));
                           },
                           termina))
                     return;
                 for (qint64 r = 1; r <= b_.Valores.filas() && !termina; ++r) {
                     if (b_.Valores.vacio(r, c))
                         continue;
                     const int fila = a.row1 + int(r) - 1;
                     paso(QStringLiteral("Set Celda = Hoja.Cells(") + vb::CStr(fila) + QStringLiteral(", ") +
                              vb::CStr(a.col1) + u')',
                          [&] {
                              if (auto x = b_.Valores.numero(r, c)) {
                                  libro.setNumber(h, fila, a.col1, *x);
                              } else {
                                  mideTexto(b_.Valores.texto(r, c));
                                  libro.setText(h, fila, a.col1, b_.Valores.texto(r, c));
                              }
                          },
                          termina);
                 }
             }},
        };
        // A text column is only counted: its statistics cells stay as they are.
        static const QStringList estadisticas = {
            QStringLiteral("AV_"), QStringLiteral("MI_"), QStringLiteral("MA_"), QStringLiteral("SD_"), QStringLiteral("SS_"),
            QStringLiteral("PP_"), QStringLiteral("PK_"), QStringLiteral("SR_"), QStringLiteral("CP_"), QStringLiteral("CK_"),
            QStringLiteral("TS_"), QStringLiteral("TC_"), QStringLiteral("TK_"), QStringLiteral("FA_"), QStringLiteral("FI_"),
            QStringLiteral("FB_"), QStringLiteral("ZU_"), QStringLiteral("ZT_"), QStringLiteral("ZL_")};
        const QString tipo = vb::UCase(vb::Trim(reg.TipoAnalisis));
        if (tipo != u"V" && tipo != u"A" && estadisticas.contains(prefijo))
            continue;
        if (auto it = columna.find(prefijo); it != columna.end())
            it->second();
    }
    if (termina) {
        muestra(QString());
        return {};
    }

    muestra(LangText(9, 6));
    const QString clave = vb::Left(LeeClaveProteccionLibros(g.RutaConf), 9);
    for (int i = 0; i < libro.sheetNames().size() && !termina; ++i) {
        paso(QStringLiteral("Libro.Worksheets(i&).Protect"),
             [&] {
                 try {
                     libro.protectSheet(i, clave, {true, 100000});
                 } catch (const LayerError& e) {
                     // A chart sheet has no cells to protect.
                     if (e.description().contains(QLatin1String("chart sheet")))
                         return;
                     throw;
                 }
             },
             termina);
    }
    QString salida;
    if (!termina)
        paso(QStringLiteral("Libro.SaveAs"),
             [&] {
                 salida = NombreResultado(plantilla, vb::FromDate(vb::Now()));
                 libro.save(salida);
             },
             termina);
    vb::SetMousePointer(vb::pointer::Default);
    muestra(cortados.isEmpty() || termina ? QString() : LangText(20, 6) + u' ' + cortados.join(QStringLiteral(", ")));
    return termina ? QString() : salida;
}

} // namespace vt
