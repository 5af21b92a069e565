/*
 * Fills an xlsx workbook with header texts, statistics, data columns and chart pictures, placed
 * through the workbook's defined names. ClasificaNombre tells what a name asks for,
 * TextosCabeceraLibro and ValorEstadistico supply values, and the LlenadoLibro writers put them in
 * the cells. The workbook must be opened with Abre before writing and is stored with Guarda. Work
 * on it goes through Paso, which turns a LayerError into a question or a final message; once it
 * sets termina, later steps do nothing.
 */
#include "dialogs/LlenadoLibro.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/RegistroVentanas.h"
#include "dialogs/VentanaGrafica.h"
#include "dialogs/VentanaSustituta.h"
#include "core/selection/ListasSeleccion.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>

#include <array>

namespace vt {

namespace {

const QString ArchivoClave = QStringLiteral("VTLibros.OMX");

QByteArray png(const QImage& img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

LayerError sinHoja(const QString& hoja)
{
    return LayerError(xlsx::err::Refused, xlsx::errSource(), QStringLiteral("The sheet \"%1\" does not exist.").arg(hoja));
}

} // namespace

// Gives the first line of the key file, or an empty string when the file cannot be read or has no
// lines.
QString LeeClaveProteccionLibros(const QString& rutaConf)
{
    QStringList lines;
    const files::TextResult r = files::readLines1252(files::resolve(files::joinPath(rutaConf, ArchivoClave)), &lines);
    if (!r.ok || lines.isEmpty())
        return {};
    return lines.first();
}

// Returns an empty string on success and otherwise the error text. The steps depend on their
// order: create or empty the file, restrict it, and only then write the key. A failure in the
// first two steps returns before the key is written.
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
    // Set once more so that the owner-only mode also holds if the write replaced the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

// The tests run from the most specific to the most general: a broken formula, an exact header
// code, the special prefixes, then any name with an underscore in third place. Moving the column
// test up would swallow "NE_2" or "VU_x". So "CP" is a header while "CP_x" is a column. A name
// that matches nothing keeps the default class.
NombreLibro ClasificaNombre(const QString& nombreDefinido, const QString& formula, bool mayusculas)
{
    static const QStringList encabezados = {
        QStringLiteral("CU"), QStringLiteral("NU"), QStringLiteral("CE"), QStringLiteral("NE"), QStringLiteral("SN"),
        QStringLiteral("BE"), QStringLiteral("CM"), QStringLiteral("NM"), QStringLiteral("MN"), QStringLiteral("BM"),
        QStringLiteral("CP"), QStringLiteral("NP"), QStringLiteral("PN"), QStringLiteral("BP"), QStringLiteral("CF"),
        QStringLiteral("NF"), QStringLiteral("FN"), QStringLiteral("BF")};
    NombreLibro r;
    if (formula.contains(QLatin1String("#NAME?"))) {
        r.clase = NombreLibro::Clase::Omitido;
        return r;
    }
    // The upper-cased copy serves for comparing and for codigo; resto is cut from the name as
    // defined and so keeps its case.
    const QString nombre = mayusculas ? vb::UCase(nombreDefinido) : nombreDefinido;
    if (encabezados.contains(nombre)) {
        r.clase = NombreLibro::Clase::Encabezado;
        r.codigo = nombre;
        return r;
    }
    const QString prefijo = nombre.left(3);
    if (prefijo == u"NE_" || prefijo == u"NM_" || prefijo == u"NP_" || prefijo == u"NF_") {
        r.clase = NombreLibro::Clase::Descripcion;
        r.codigo = prefijo;
        const QString k = nombreDefinido.mid(3);
        // A number that is no language counts as the first.
        const double v = vb::IsNumeric(k) ? vb::Val(k) : 0;
        // The fraction is dropped after the range test: "NE_3" gives 3, "NE_2.7" gives 2, and
        // "NE_9" or "NE_x" gives 1.
        r.idioma = v >= 1 && v <= 7 ? int(v) : 1;
        return r;
    }
    if (prefijo == u"VU_") {
        r.clase = NombreLibro::Clase::Concepto;
        r.codigo = prefijo;
        r.resto = nombreDefinido.mid(3);
        return r;
    }
    if (prefijo == u"HC_") {
        r.clase = NombreLibro::Clase::Colectivo;
        r.codigo = prefijo;
        // Cut at 2 and not 3, so the underscore stays: "HC_12" leaves "_12", where a column or
        // concept name would leave "12".
        r.resto = nombreDefinido.mid(2);
        return r;
    }
    // Four characters are needed, so a bare prefix such as "AV_" is not taken as a column.
    if (nombre.size() >= 4 && nombre[2] == u'_') {
        r.clase = NombreLibro::Clase::Columna;
        r.codigo = prefijo;
        r.resto = nombreDefinido.mid(3);
    }
    return r;
}

namespace {

QString descripcion(const std::array<QString, 8>& d, int idioma)
{
    // The arrays have eight places so that languages 1 to 7 index them directly; any other number
    // reads place 1.
    return vb::Trim(d[size_t(idioma >= 1 && idioma <= 7 ? idioma : 1)]);
}

} // namespace

QString TextosCabeceraLibro::formato(int idioma)
{
    // The descriptions are read on first use and kept for the life of this object. The array is
    // created before the query, so a failed or empty read is not tried again, and a later change
    // of the current format is not seen here.
    if (!formato_) {
        formato_.emplace();
        try {
            db::Conexion con;
            con.Open(Globales().CadenaConfig);
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select * From FRM Where FRMCLAVE = ?"),
                                                 db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                                                 {vb::Trim(Globales().FormatoActual)});
            // The recordset is not advanced: the loop walks the columns FRMDESC1 to FRMDESC7 of
            // the first row, and the Eof test keeps it from reading fields when there is no row.
            for (int l = 1; l <= 7 && !rs.Eof(); ++l)
                (*formato_)[size_t(l)] = rs.field(QStringLiteral("FRMDESC") + vb::CStr(l)).Value().toString();
        } catch (const LayerError&) {
            // A catalog without the format leaves its descriptions empty,
            // as an empty selection does.
        }
    }
    return descripcion(*formato_, idioma);
}

QString TextosCabeceraLibro::Descripcion(const QString& prefijo, int idioma)
{
    const EstadoPrincipal& p = Principal();
    if (prefijo == u"NE_")
        return descripcion(p.DescEstacion, idioma);
    if (prefijo == u"NM_")
        return descripcion(p.DescMaquina, idioma);
    if (prefijo == u"NP_")
        return descripcion(p.DescProducto, idioma);
    if (prefijo == u"NF_")
        return formato(idioma);
    return {};
}

// Gives the text of a header code, or an empty string for an unknown one.
QString TextosCabeceraLibro::Encabezado(const QString& codigo)
{
    const EstadoGlobal& g = Globales();
    if (codigo == u"CU")
        return g.UsuarioActual;
    if (codigo == u"NU")
        return vb::Trim(g.DescUsuario);
    // The key, then descriptions 1, 2 and 3 of each level.
    static const char* const codigos[4][4] = {
        {"CE", "NE", "SN", "BE"}, {"CM", "NM", "MN", "BM"}, {"CP", "NP", "PN", "BP"}, {"CF", "NF", "FN", "BF"}};
    static const char* const prefijos[4] = {"NE_", "NM_", "NP_", "NF_"};
    const QString claves[4] = {g.EstacionActual, g.MaquinaActual, g.ProductoActual, g.FormatoActual};
    // Position 0 in a row is the key; positions 1 to 3 double as the language number. "MN" is
    // found at level 1, position 2, and so gives the machine description in language 2.
    for (int nivel = 0; nivel < 4; ++nivel)
        for (int k = 0; k < 4; ++k)
            if (codigo == QLatin1String(codigos[nivel][k]))
                return k == 0 ? claves[nivel] : Descripcion(QLatin1String(prefijos[nivel]), k);
    return {};
}

// Narrower than what ValorEstadistico answers: the limits ES_, EC_ and EI_ and the count ND_ have
// values there but are not statistics here.
bool EsPrefijoEstadistico(const QString& prefijo)
{
    static const QStringList estadisticas = {
        QStringLiteral("AV_"), QStringLiteral("MI_"), QStringLiteral("MA_"), QStringLiteral("SD_"), QStringLiteral("SS_"),
        QStringLiteral("PP_"), QStringLiteral("PK_"), QStringLiteral("SR_"), QStringLiteral("CP_"), QStringLiteral("CK_"),
        QStringLiteral("TS_"), QStringLiteral("TC_"), QStringLiteral("TK_"), QStringLiteral("FA_"), QStringLiteral("FI_"),
        QStringLiteral("FB_"), QStringLiteral("ZU_"), QStringLiteral("ZT_"), QStringLiteral("ZL_")};
    return estadisticas.contains(prefijo);
}

// Looks the prefix up among the ready values first and computes only the three Z distances. No
// value means that the prefix is unknown, or that a Z prefix came with an index option that names
// no deviation.
std::optional<double> ValorEstadistico(const QString& prefijo, const IndicesCap& e, double sup, double nom, double inf,
                                       const QString& ccpk)
{
    // Without data the minimum and maximum are given as 0 instead of whatever the fields hold.
    const bool hay = e.count > 0;
    struct Fijo {
        const char* prefijo;
        double valor;
    };
    const std::array<Fijo, 20> fijos = {{{"ES_", sup},     {"EC_", nom},       {"EI_", inf},
                                         {"AV_", e.mean},  {"MI_", hay ? e.min : 0}, {"MA_", hay ? e.max : 0},
                                         {"SD_", e.sdN},   {"SS_", e.sdN1},    {"SR_", e.sdR},
                                         {"PP_", e.Pp},    {"PK_", e.Ppk},     {"CP_", e.Cp},
                                         {"CK_", e.Cpk},   {"TS_", e.sdT},     {"TC_", e.Cpm},
                                         {"TK_", e.Cpmk},  {"FA_", e.above},   {"FI_", e.inside},
                                         {"FB_", e.below}, {"ND_", e.count}}};
    for (const Fijo& f : fijos)
        if (prefijo == QLatin1String(f.prefijo))
            return f.valor;
    if (prefijo != u"ZU_" && prefijo != u"ZT_" && prefijo != u"ZL_")
        return std::nullopt;
    // The chosen index decides which deviation the Z distances are measured in, and an index and
    // its inverse use the same one. The option is compared trimmed and in capitals, so " cp "
    // counts as CP.
    const QString opcion = vb::UCase(vb::Trim(ccpk));
    double s = 0;
    if (opcion == u"CP" || opcion == u"1/CP")
        s = e.sdR;
    else if (opcion == u"PP" || opcion == u"1/PP" || opcion == u"CM")
        s = e.sdN1;
    else if (opcion == u"CPM")
        s = e.sdT;
    else
        return std::nullopt;
    // The upper and lower distances are positive while the mean lies inside the limits; the one to
    // the nominal keeps its sign. With sup 10, mean 8 and a deviation of 0.5, ZU_ is 4. DivSegura
    // does the division because the deviation can be 0.
    if (prefijo == u"ZU_")
        return DivSegura(sup - e.mean, s);
    if (prefijo == u"ZT_")
        return DivSegura(e.mean - nom, s);
    return DivSegura(e.mean - inf, s);
}

// Shows a chart window modally and returns its picture. A type without a window of its own gets
// the substitute window; if no window can be made the image is null, which Imagen skips.
QImage GraficaIncrustada(int tipo, const QString& dataProcType, int columna, const QString& tipGra)
{
    VentanaGrafica* w = HayVentana(tipo) ? CreaVentana(tipo) : VentanaSustituta::Crea(nullptr);
    if (!w)
        return {};
    // The settings go in before MuestraModal, which does not return until the window has finished.
    w->DataProcType = dataProcType;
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

LlenadoLibro::LlenadoLibro(QString donde) : donde_(std::move(donde)) {}

// Runs one step and reports whether it was done. A refused operation asks the user: yes runs the
// action again, no gives up this step but lets the fill go on. Any other LayerError, or a refusal
// in a final step, shows a message and sets termina. The action may run several times, so it must
// bear being repeated from its start. Exceptions of other types pass through.
bool LlenadoLibro::Paso(const QString& texto, const std::function<void()>& accion, bool final)
{
    // After a fatal error the remaining steps return at once, without a further message for each.
    if (termina)
        return false;
    for (;;) {
        try {
            accion();
            return true;
        } catch (const LayerError& e) {
            const QString msg = donde_ + QStringLiteral("\nDoing ") + texto + QStringLiteral("\n\n") + e.source() + u'\n' +
                                NumberText(e.number()) + QStringLiteral(".- ") + e.description();
            if (e.number() == xlsx::err::Refused && !final) {
                // The error text may carry connection details, so it goes through MaskPasswords
                // before it is shown.
                const ui::Answer a =
                    ui::MsgBox(MaskPasswords(msg + QStringLiteral("\n\n") + LangText(10, 6) + u'\n' + LangText(11, 6)),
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

bool LlenadoLibro::Abre(const QString& ruta)
{
    // Passed as final: without a workbook there is nothing to continue with, so a refusal ends the
    // fill instead of asking.
    return Paso(QStringLiteral("Workbooks.Open ") + ruta, [&] { libro = xlsx::Workbook::open(ruta); }, true);
}

// A name without cells throws a refusal, which Paso turns into the retry question when the call is
// made inside a step.
std::vector<xlsx::Area> LlenadoLibro::Areas(const xlsx::DefinedName& n)
{
    auto a = n.areas();
    if (!a || a->empty())
        throw LayerError(xlsx::err::Refused, xlsx::errSource(),
                         QStringLiteral("The name %1 refers to no cells: %2").arg(n.name, n.refersTo()));
    return *a;
}

// Translates the area's sheet name into the index the workbook calls need, and throws when the
// sheet does not exist.
int LlenadoLibro::Hoja(const xlsx::Area& a) const
{
    const int h = libro.sheetIndex(a.sheet);
    if (h < 0)
        throw sinHoja(a.sheet);
    return h;
}

// All the areas form a single step. A retry therefore starts again at the first cell and rewrites
// those already done; answering no keeps the cells written so far and leaves the rest.
void LlenadoLibro::Escribe(const std::vector<xlsx::Area>& areas, const QString& paso,
                           const std::function<void(int, int, int)>& pon)
{
    Paso(paso, [&] {
        for (const xlsx::Area& a : areas) {
            const int h = Hoja(a);
            for (int r = a.row1; r <= a.row2; ++r)
                for (int c = a.col1; c <= a.col2; ++c)
                    pon(h, r, c);
        }
    });
}

// Notes the current item once when its text exceeds what a cell holds, however many cells receive
// it. The text itself is handed to the workbook at full length.
void LlenadoLibro::PonTexto(int hoja, int fila, int col, const QString& t)
{
    if (t.size() > xlsx::Workbook::MaxCellText && !cortados.contains(actual))
        cortados << actual;
    libro.setText(hoja, fila, col, t);
}

void LlenadoLibro::Texto(const std::vector<xlsx::Area>& areas, const QString& paso, const QString& t)
{
    Escribe(areas, paso, [&](int h, int r, int c) { PonTexto(h, r, c, t); });
}

void LlenadoLibro::Numero(const std::vector<xlsx::Area>& areas, const QString& paso, double x)
{
    Escribe(areas, paso, [&](int h, int r, int c) { libro.setNumber(h, r, c, x); });
}

void LlenadoLibro::Entero(const std::vector<xlsx::Area>& areas, const QString& paso, qint32 x)
{
    Escribe(areas, paso, [&](int h, int r, int c) { libro.setInteger(h, r, c, x); });
}

// Writes n values downwards from the top left cell of the area; its height and width are not
// consulted. With the area starting at row 5 and n = 3, rows 5, 6 and 7 are filled.
void LlenadoLibro::Columna(const xlsx::Area& a, qint64 n, const std::function<void(qint64, int, int, int)>& pon)
{
    int h = -1;
    // The sheet is looked up once, as its own step; if that fails no cell is written.
    if (!Paso(QStringLiteral("Set Hoja = Celda.Parent"), [&] { h = Hoja(a); }))
        return;
    // The cells in one guarded loop: a cell that fails is done again as a
    // step of its own, which asks about it, and the loop goes on after it.
    qint64 i = 0;
    // The counter lives outside the try, so after an error it still points at the failing cell. If
    // cell 3 of 10 fails, cells 0 to 2 are not redone, cell 3 is run again through Paso, and the
    // loop resumes at 4 whether or not it was written. A fatal answer sets termina and ends the
    // loop.
    while (i < n && !termina) {
        try {
            for (; i < n; ++i)
                pon(i, h, a.row1 + int(i), a.col1);
        } catch (const LayerError&) {
            const int fila = a.row1 + int(i);
            Paso(QStringLiteral("Set Celda = Hoja.Cells(") + vb::CStr(fila) + QStringLiteral(", ") + vb::CStr(a.col1) + u')',
                 [&] { pon(i, h, fila, a.col1); });
            ++i;
        }
    }
}

void LlenadoLibro::Imagen(const xlsx::Area& a, const QString& paso, const QImage& img, const QString& titulo)
{
    if (img.isNull())
        return;
    Paso(paso, [&] { libro.addPicture(a, png(img), titulo); });
}

void LlenadoLibro::ProtegeHojas(const QString& clave)
{
    // The key is cut to the length allowed for a protection password before it is used on the
    // sheets.
    const QString palabra = vb::Left(clave, LargoPalabraProteccion);
    for (int i = 0; i < libro.sheetNames().size() && !termina; ++i) {
        // One step for each sheet, so declining one still lets the next be protected.
        Paso(QStringLiteral("Libro.Worksheets(i&).Protect"), [&] {
            try {
                libro.protectSheet(i, palabra, {true, 100000});
            } catch (const LayerError& e) {
                // A chart sheet has no cells to protect.
                if (e.description().contains(QLatin1String("chart sheet")))
                    return;
                // Anything else goes on to Paso, which asks or ends the fill; the return above
                // counts the chart sheet as done.
                throw;
            }
        });
    }
}

bool LlenadoLibro::Guarda(const QString& ruta)
{
    // Also final: a failed save is reported without an offer to retry and sets termina.
    return Paso(QStringLiteral("Libro.SaveAs ") + ruta, [&] { libro.save(ruta); }, true);
}

} // namespace vt
