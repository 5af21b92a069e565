#include "BusquedaFixture.h"
#include "office/Office.h"

#include "core/selection/EstadoSeleccion.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/xlsx/Workbook.h"
#include "dialogs/Documentos.h"
#include "sheet/InformeBusqueda.h"

#include <QDir>
#include <sys/stat.h>
#include <QRegularExpression>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using vt::BusquedaGeneral;
using vt::InformeBusqueda;

// A template as a plant makes it: header codes, column codes, a block,
// a list downward, pictures, a name that points nowhere.
const char* MakeTemplate = R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Informe'
ws2 = wb.create_sheet('Datos')
ws['A1'] = 'Producto'
ws['B1'].font = Font(bold=True)
for r in range(1, 400):
    ws2.cell(row=r, column=2, value='keep')
names = [('CP', 'Informe!$B$1'), ('CP_DIAM', 'Informe!$B$2'), ('NE_9', 'Informe!$B$3'), ('HI_XYZ', 'Informe!$B$4'),
         ('AV_DIAM', 'Informe!$C$5:$D$6'), ('ND_DIAM', 'Informe!$B$7'), ('CC_DIAM', 'Informe!$B$8'),
         ('VU_LOTE', 'Informe!$B$9'), ('ZU_DIAM', 'Informe!$B$10'), ('ROTO', '#REF!'), ('MALO', 'Informe!#NAME?'),
         ('HI_DIAM', 'Informe!$F$2:$J$12'), ('VG_DIAM', 'Informe!$F$14:$J$24'), ('HC_DIAM?_LONG?', 'Informe!$L$2:$P$12'),
         ('VR_DIAM', 'Datos!$A$1'), ('VA_DIAM', 'Informe!$B$11'), ('NU', 'Informe!$B$12'), ('XXX_DIAM', 'Informe!$B$13')]
for n, t in names:
    wb.defined_names.append(DefinedName(n, attr_text=t))
wb.save(sys.argv[1])
)";

const char* ReadBack = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws, d = wb['Informe'], wb['Datos']
cells = {k: ws[k].value for k in ['B1', 'B2', 'B3', 'B4', 'C5', 'D5', 'C6', 'D6', 'B7', 'B8', 'B9', 'B10', 'B11', 'B12', 'B13']}
cells['B1bold'] = ws['B1'].font.b
col = [d.cell(row=r, column=1).value for r in range(1, int(sys.argv[2]) + 2)]
pics = sorted([i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row] for i in ws._images)
print(json.dumps({'cells': cells, 'col': col, 'keep': d['B1'].value, 'pics': pics,
                  'protected': [s.protection.sheet for s in wb.worksheets],
                  'hashed': all(s.protection.hashValue for s in wb.worksheets)}))
)";

class Informe : public vt::test::BusquedaMuestra {
protected:
    void SetUp() override
    {
        BusquedaMuestra::SetUp();
        vt::EstadoGlobal& g = vt::Globales();
        g.UsuarioActual = "OPER1";
        g.DescUsuario = "  Operador uno  ";
        g.ProductoActual = "EJE-100";
        g.FormatoActual = "DIMEN";
        vt::Principal().DescEstacion[1] = " Línea de mecanizado ";
        vt::Principal().DescEstacion[2] = "Machining line";
        ASSERT_EQ(vt::EscribeClaveProteccionLibros(g.RutaConf, "clave-de-prueba-larga"), QString());
        plantilla = dir.filePath("CCC/Plantilla.xlsx");
        QDir().mkpath(dir.filePath("CCC"));
        vt::test::runPython(MakeTemplate, {plantilla});
    }
    QString plantilla;
    vt::ui::TestUi ui;
};

TEST_F(Informe, FillsEveryCodeOfTheTemplateAndSavesBesideIt)
{
    vt::Parametros().ParamGrafica.CCpk = "CP";
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    const QByteArray before = vt::test::readAll(plantilla);

    InformeBusqueda informe(b);
    ui.answerInput("L-2025-07");
    const QString out = informe.Ejecuta(plantilla);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(vt::test::readAll(plantilla), before) << "the template is never written";
    EXPECT_TRUE(QFileInfo(out).fileName().contains(QRegularExpression("^Plantilla_\\d{6}_\\d{6}\\.xlsx$")))
        << out.toStdString();
    EXPECT_EQ(ui.last().text, "Escriba el valor para LOTE");
    EXPECT_EQ(ui.last().title, "6. Informe en Excel");

    const int R = int(b.Valores.filas());
    const QJsonObject o =
        QJsonDocument::fromJson(vt::test::runPython(ReadBack, {out, QString::number(R)}).toUtf8()).object();
    const QJsonObject c = o["cells"].toObject();
    const auto& e = b.estadisticas[10];
    EXPECT_EQ(c["B1"].toString(), "EJE-100");             // CP: the current product
    EXPECT_DOUBLE_EQ(c["B2"].toDouble(), e.CP);           // CP_DIAM: the column's Cp
    EXPECT_EQ(c["B3"].toString(), "Línea de mecanizado"); // NE_9: language 1
    EXPECT_TRUE(c["B4"].isNull());                         // HI_XYZ: no such column
    for (const char* k : {"C5", "D5", "C6", "D6"})
        EXPECT_DOUBLE_EQ(c[k].toDouble(), e.Media) << k;   // a block: every cell
    EXPECT_EQ(c["B7"].toInt(), e.NDatos);
    EXPECT_EQ(c["B8"].toString(), "DIAM");
    EXPECT_EQ(c["B9"].toString(), "L-2025-07");
    EXPECT_DOUBLE_EQ(c["B10"].toDouble(), vt::DivSegura(b.CaracteristicasBusqueda[10].EspSup - e.Media, e.SDRD2));
    EXPECT_DOUBLE_EQ(c["B11"].toDouble(), *b.Valores.numero(1, 10));
    EXPECT_EQ(c["B12"].toString(), "Operador uno");
    EXPECT_TRUE(c["B13"].isNull());
    EXPECT_TRUE(c["B1bold"].toBool());
    const QJsonArray col = o["col"].toArray();
    for (int r = 1; r <= R; ++r)
        ASSERT_DOUBLE_EQ(col[r - 1].toDouble(), *b.Valores.numero(r, 10)) << r;
    EXPECT_TRUE(col[R].isNull());
    EXPECT_EQ(o["keep"].toString(), "keep");
    // Pictures fitted to their blocks: histogram, control chart, collective.
    EXPECT_EQ(QJsonDocument(o["pics"].toArray()).toJson(QJsonDocument::Compact),
              "[[5,1,10,12],[5,13,10,24],[11,1,16,12]]");
    EXPECT_EQ(o["protected"].toArray(), (QJsonArray{true, true}));
    EXPECT_TRUE(o["hashed"].toBool());

    // The stand-in windows drew from the chart data set, column by position.
    const vt::db::Recordset& rs = vt::Seleccion().RsAnalisis;
    EXPECT_EQ(rs.RecordCount(), R);
    EXPECT_EQ(rs.field(10).Name(), "DIAM");
    EXPECT_EQ(rs.field(4).Name(), "N");

    // LibreOffice reads the filled workbook too.
    ASSERT_TRUE(vt::test::libreOfficeConvert({out}, "csv:Text - txt - csv (StarCalc):44,34,76", dir.filePath("csv"),
                                             dir.filePath("profile")));
    const QString csv = QString::fromUtf8(vt::test::readAll(vt::test::convertedPath(out, "csv", dir.filePath("csv"))));
    EXPECT_TRUE(csv.startsWith("Producto,EJE-100")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("L-2025-07"));
}

// Texts a search or a user hands the report that a workbook cannot hold
// as they are: a half of a surrogate pair (which XML cannot hold at all)
// and a text longer than a cell takes. The workbook still opens in both
// readers; the long text is cut at the cell's limit and the report says so.
TEST_F(Informe, TextsXmlOrACellCannotHoldLeaveAWorkbookBothReadersOpen)
{
    const QString hecha = dir.filePath("CCC/Textos.xlsx");
    vt::test::runPython(R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
wb.active.title = 'Informe'
for n, t in [('VU_RARO', 'Informe!$B$1'), ('VU_LARGO', 'Informe!$B$2')]:
    wb.defined_names.append(DefinedName(n, attr_text=t))
wb.save(sys.argv[1])
)",
                        {hecha});
    BusquedaGeneral b;
    InformeBusqueda informe(b);
    QStringList lineas;
    informe.progreso = [&](const QString& t) { lineas << t; };
    const QString raro = QStringLiteral("ok") + QChar(0xD800) + QStringLiteral("fin") + QChar(0xFFFE);
    ui.answerInput(raro);
    ui.answerInput(QString(40000, u'x') + QStringLiteral("fin"));
    const QString out = informe.Ejecuta(hecha);
    ASSERT_FALSE(out.isEmpty());
    ASSERT_FALSE(lineas.isEmpty());
    EXPECT_EQ(lineas.last(), vt::LangText(20, 6) + QStringLiteral(" VU_LARGO")) << lineas.last().toStdString();

    const QJsonObject o = QJsonDocument::fromJson(vt::test::runPython(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Informe']
print(json.dumps({'raro': ws['B1'].value, 'largo': len(ws['B2'].value), 'fin': ws['B2'].value[-3:]}))
)",
                                                                      {out})
                                                      .toUtf8())
                              .object();
    EXPECT_EQ(o["raro"].toString(), QStringLiteral("ok\uFFFDfin\uFFFD"));
    EXPECT_EQ(o["largo"].toInt(), 32767);
    EXPECT_EQ(o["fin"].toString(), QStringLiteral("xxx"));
    ASSERT_TRUE(vt::test::libreOfficeConvert({out}, "csv:Text - txt - csv (StarCalc):44,34,76", dir.filePath("csv"),
                                             dir.filePath("profile")));
    const QStringList csv =
        QString::fromUtf8(vt::test::readAll(vt::test::convertedPath(out, "csv", dir.filePath("csv")))).split(u'\n');
    ASSERT_GE(csv.size(), 2);
    EXPECT_TRUE(csv[0].contains(QStringLiteral("ok\uFFFDfin"))) << csv[0].left(80).toStdString();
    EXPECT_TRUE(csv[1].trimmed() == u',' + QString(32767, u'x')) << "B2 holds the text cut at the cell's limit";
}

TEST_F(Informe, HeaderCodesNeedNoSearchAndZCodesFollowTheCapabilityOption)
{
    // No search made: only the codes that need none are written.
    {
        BusquedaGeneral b;
        InformeBusqueda informe(b);
        ui.answerInput("");
        informe.grafica = [](int, int, const QString&) { return QImage(); };
        const QString out = informe.Ejecuta(plantilla);
        ASSERT_FALSE(out.isEmpty());
        const vt::xlsx::Workbook wb = vt::xlsx::Workbook::open(out);
        EXPECT_EQ(wb.cell("Informe", 1, 2).text, "EJE-100");
        EXPECT_TRUE(wb.cell("Informe", 2, 2).isEmpty());
        EXPECT_TRUE(wb.isProtected(0));
    }
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    const auto& e = b.estadisticas[10];
    const double lse = b.CaracteristicasBusqueda[10].EspSup;
    struct { const char* option; std::optional<double> zu; } cases[] = {
        {"CPM", vt::DivSegura(lse - e.Media, e.SDRG)},
        {"1/PP", vt::DivSegura(lse - e.Media, e.SDSSD)},
        {"1/CP", vt::DivSegura(lse - e.Media, e.SDRD2)},
        {"Cpk", std::nullopt},
        {"XYZ", std::nullopt},
    };
    for (const auto& c : cases) {
        vt::Parametros().ParamGrafica.CCpk = c.option;
        InformeBusqueda informe(b);
        informe.grafica = [](int, int, const QString&) { return QImage(); };
        ui.answerInput("x");
        const QString out = informe.Ejecuta(plantilla);
        ASSERT_FALSE(out.isEmpty());
        const vt::xlsx::CellValue zu = vt::xlsx::Workbook::open(out).cell("Informe", 10, 2);
        if (c.zu)
            EXPECT_DOUBLE_EQ(zu.number, *c.zu) << c.option;
        else
            EXPECT_TRUE(zu.isEmpty()) << c.option;
        QFile::remove(out);
    }
}

TEST_F(Informe, AChartDataSetHoldsTwoColumnsOfOneKey)
{
    config.Execute("UPDATE CXP SET CXPANALI = 'A' WHERE CXPMAQUI = 'TORNO2' AND CXPCARAC = 'DIAM'");
    config.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPTSUBG, CXPDECIM) "
                   "VALUES ('TORNO2', 'EJE-100', 'DIAM', 'A', 'S', 1, 0)");
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    InformeBusqueda informe(b);
    informe.CreaDatosGrafica();
    const vt::db::Recordset& rs = vt::Seleccion().RsAnalisis;
    ASSERT_EQ(rs.FieldCount(), b.Valores.columnas() + 1);
    int a = -1;
    for (int c = 10; c <= b.Valores.columnas(); ++c)
        if (b.CaracteristicasBusqueda[c].ClaveBusqueda == "A.DIAM")
            a = c;
    ASSERT_GT(a, 10);
    EXPECT_EQ(rs.field(10).Name(), "DIAM");
    EXPECT_EQ(rs.field(a).Name(), "A.DIAM");
}

TEST_F(Informe, ABadTemplateIsRefusedAndNothingIsWritten)
{
    BusquedaGeneral b;
    const struct { const char* name; QByteArray bytes; const char* says; } cases[] = {
        {"Viejo.xls", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(1024, '\0'), "Excel 97-2003"},
        {"Roto.xlsx", QByteArray("PK\x03\x04") + " broken", "damaged"},
        {"Texto.xlsx", "not a workbook", "is not an Excel workbook"},
    };
    for (const auto& c : cases) {
        const QString p = dir.filePath("CCC/") + c.name;
        vt::test::writeAll(p, c.bytes);
        const QStringList before = QDir(dir.filePath("CCC")).entryList(QDir::Files);
        InformeBusqueda informe(b);
        ui.answer(vt::ui::Answer::Ok);
        EXPECT_TRUE(informe.Ejecuta(p).isEmpty()) << c.name;
        EXPECT_TRUE(ui.last().text.contains(c.says)) << ui.last().text.toStdString();
        EXPECT_EQ(QDir(dir.filePath("CCC")).entryList(QDir::Files), before) << c.name;
    }
}

// A workbook that defines none of the names the report fills would come
// back as it went: it is refused with what it lacks, and no copy is saved.
TEST_F(Informe, ATemplateWithoutTheReportsNamesIsRefusedNamingThem)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    const struct {
        const char* archivo;
        QStringList nombres;
    } casos[] = {{"SinNombres.xlsx", {}}, {"Otros.xlsx", {"TOTAL", "AV_XYZ", "HI_"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.archivo);
        vt::xlsx::Workbook w = vt::xlsx::Workbook::create({"Hoja1"});
        int fila = 1;
        for (const QString& n : c.nombres)
            w.addName({n, -1, "Hoja1!$A$" + QString::number(fila++)});
        const QString p = dir.filePath("CCC/") + c.archivo;
        w.save(p);
        const QStringList antes = QDir(dir.filePath("CCC")).entryList(QDir::Files);
        InformeBusqueda informe(b);
        ui.answer(vt::ui::Answer::Ok);
        EXPECT_TRUE(informe.Ejecuta(p).isEmpty());
        EXPECT_EQ(QDir(dir.filePath("CCC")).entryList(QDir::Files), antes) << "no copy is saved";
        const QString t = ui.last().text;
        EXPECT_TRUE(t.startsWith(p + "\n\n" + vt::LangText(52, 68))) << t.toStdString();
        EXPECT_TRUE(t.contains("AV_DIAM")) << "an example with a key of the search";
        EXPECT_EQ(t.contains(vt::LangText(54, 68) + " TOTAL, AV_XYZ, HI_"), !c.nombres.isEmpty()) << t.toStdString();
    }
}

// The template the sample installation ships fills from a search.
TEST_F(Informe, TheSampleTemplateFillsItsCells)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    vt::Principal().DescProducto[1] = "Eje de 100 mm";
    const QString muestra = dir.filePath("CCC/") + QString::fromUtf8("Informe de búsqueda.xlsx");
    ASSERT_TRUE(QFileInfo::exists(muestra));
    InformeBusqueda informe(b);
    const QString out = informe.Ejecuta(muestra);
    ASSERT_FALSE(out.isEmpty()) << ui.messages().join(u'|').toStdString();
    const vt::xlsx::Workbook w = vt::xlsx::Workbook::open(out);
    const auto& e = b.estadisticas[10];
    EXPECT_EQ(w.cell(0, 6, 2).text, "Eje de 100 mm");   // NP
    EXPECT_EQ(w.cell(0, 9, 2).text, "Diámetro");        // NC_DIAM
    EXPECT_DOUBLE_EQ(w.cell(0, 14, 2).number, e.NDatos);
    EXPECT_DOUBLE_EQ(w.cell(0, 17, 2).number, e.Media);
    EXPECT_DOUBLE_EQ(w.cell(0, 3, 12).number, *b.Valores.numero(1, 10));
    EXPECT_EQ(w.pictures(0).size(), 2u);
}

// A text column is counted only: its statistics cells keep what they held.
TEST_F(Informe, ATextColumnGetsItsCountAndNoStatistics)
{
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    ASSERT_EQ(b.UbicaCol("ACABADO"), 13);
    vt::xlsx::Workbook w = vt::xlsx::Workbook::create({"Hoja1"});
    const QStringList nombres = {"ND_ACABADO", "AV_ACABADO", "MI_ACABADO", "CP_ACABADO", "SD_ACABADO"};
    for (int i = 0; i < nombres.size(); ++i) {
        w.setText(0, i + 1, 1, "antes");
        w.addName({nombres[i], -1, "Hoja1!$A$" + QString::number(i + 1)});
    }
    const QString p = dir.filePath("CCC/Texto.xlsx");
    w.save(p);
    InformeBusqueda informe(b);
    const QString out = informe.Ejecuta(p);
    ASSERT_FALSE(out.isEmpty());
    const vt::xlsx::Workbook l = vt::xlsx::Workbook::open(out);
    EXPECT_DOUBLE_EQ(l.cell(0, 1, 1).number, b.estadisticas[13].NDatos);
    for (int i = 2; i <= nombres.size(); ++i)
        EXPECT_EQ(l.cell(0, i, 1).text, "antes") << nombres[i - 1].toStdString();
}

TEST(InformeClave, TheProtectionKeyIsPrivateToItsOwner)
{
    QTemporaryDir d;
    ASSERT_EQ(vt::EscribeClaveProteccionLibros(d.path() + "/", "abc"), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(d.filePath("VTLibros.OMX")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(vt::LeeClaveProteccionLibros(d.path() + "/"), "abc");
    EXPECT_EQ(vt::InformeBusqueda::NombreResultado("/x/T.xlsx", QDateTime(QDate(2026, 12, 27), QTime(0, 5, 9))),
              "/x/T_261227_000509.xlsx");
}

} // namespace

namespace {

TEST_F(Informe, TheRunStartsFromTheChosenTemplateAndHandsTheWorkbookToTheDesktop)
{
    QString abierto;
    vt::SetAbridorDocumentos([&](const QString& ruta, const QString&, const QString&) {
        abierto = ruta;
        return true;
    });
    BusquedaGeneral b;
    InformeBusqueda informe(b);
    informe.grafica = [](int, int, const QString&) { return QImage(); };

    ui.cancelFile();
    EXPECT_TRUE(informe.cmdReport_Click().isEmpty());
    EXPECT_EQ(ui.last().file.initialDir, vt::Globales().RutaCCC);
    EXPECT_EQ(ui.last().file.filter, "Libros de Excel (*.xls;*.xlsx)|*.xls;*.xlsx");
    EXPECT_EQ(QDir(dir.filePath("CCC")).entryList(QDir::Files).size(), 2) << "the template and the sample's own";

    ui.answerFile(plantilla);
    ui.answerInput("x");
    const QString hecho = informe.cmdReport_Click();
    EXPECT_FALSE(hecho.isEmpty());
    EXPECT_EQ(abierto, hecho);
    vt::SetAbridorDocumentos({});
}

} // namespace

namespace {

// "VR_" writes one worksheet row per result row: a null value leaves its
// cell as the template had it, and the rows below keep their place.
TEST_F(Informe, AListDownwardSkipsNullsAndKeepsItsRows)
{
    vt::db::Conexion con;
    con.Open(vt::ConnStr(hoja("DIMEN", "TORNO1", "EJE-100")));
    con.Execute("UPDATE Datos SET DIAM = Null WHERE N IN (2, 3, 5)");
    const QString t = dir.filePath("CCC/Lista.xlsx");
    vt::test::runPython(R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'L'
for r in range(1, 1200):
    ws.cell(row=r, column=3, value='tpl')
wb.defined_names.append(DefinedName('VR_DIAM', attr_text='L!$C$2'))
wb.save(sys.argv[1])
)",
                        {t});
    BusquedaGeneral b;
    alcance(b, "DIAM");
    ASSERT_TRUE(b.busca(config, nullptr));
    ASSERT_TRUE(b.Valores.vacio(2, 10));
    InformeBusqueda informe(b);
    const QString out = informe.Ejecuta(t);
    ASSERT_FALSE(out.isEmpty());
    const vt::xlsx::Workbook wb = vt::xlsx::Workbook::open(out);
    const qint64 R = b.Valores.filas();
    for (qint64 r = 1; r <= R; ++r) {
        const vt::xlsx::CellValue c = wb.cell(0, int(r) + 1, 3);
        if (b.Valores.vacio(r, 10))
            ASSERT_EQ(c.text, "tpl") << r;
        else
            ASSERT_DOUBLE_EQ(c.number, *b.Valores.numero(r, 10)) << r;
    }
    EXPECT_EQ(wb.cell(0, 1, 3).text, "tpl");
    EXPECT_EQ(wb.cell(0, int(R) + 2, 3).text, "tpl");
}

} // namespace
