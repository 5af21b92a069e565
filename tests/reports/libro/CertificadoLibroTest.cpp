#include "CertifiFixture.h"
#include "common/TestSupport.h"
#include "office/Office.h"

#include "analysis/forms/Histo.h"
#include "analysis/forms/HistoCol.h"
#include "charts/forms/GrVar.h"
#include "core/selection/ListasSeleccion.h"
#include "dialogs/Documentos.h"
#include "dialogs/LlenadoLibro.h"
#include "dialogs/RegistroVentanas.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/TestUi.h"
#include "platform/xlsx/Workbook.h"
#include "reports/Certificado.h"
#include "reports/CertificadoLibro.h"
#include "reports/ReporteHTML.h"

#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

using namespace vt;

namespace {

// --- The filler over rows made in memory ---------------------------------

// Fifty rows of three characteristics: DIAM and LAR-GO measured (the second
// a code with a dash, which no defined name can hold), ACABADO a text.
class LibroEnMemoria : public test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        Globales().CadenaConfig.clear();
        Globales().ProductoActual = QStringLiteral("EJE-100");
        Principal().DescEstacion[1] = QStringLiteral(" Línea 1 ");
        car.resize(4);
        const char* codigos[] = {"", "DIAM", "LAR-GO", "ACABADO"};
        for (int i = 1; i <= 3; ++i) {
            car[i].ClaveCar = QString::fromLatin1(codigos[i]);
            car[i].TipoAnalisis = i == 3 ? QStringLiteral("D") : QStringLiteral("V");
            car[i].LadosLimite = QStringLiteral("B");
            car[i].TamSubgrupo = 1;
        }
        car[1].Descripciones = {QString(), QStringLiteral(" Diámetro "), QStringLiteral("Diameter"), QStringLiteral("Durchmesser")};
        car[1].Unidad = QStringLiteral("mm");
        for (const char* c : {"N", "FECHA", "TURNO", "OPERADOR", "BITACORA"})
            rows.AppendField(QString::fromLatin1(c), QLatin1String(c) == QLatin1String("FECHA") ? db::adtype::Date
                                                     : QLatin1String(c) == QLatin1String("N") || QLatin1String(c) == QLatin1String("TURNO")
                                                         ? db::adtype::Integer
                                                         : db::adtype::VarWChar,
                             40);
        rows.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
        rows.AppendField(QStringLiteral("LAR-GO"), db::adtype::Double);
        rows.AppendField(QStringLiteral("ACABADO"), db::adtype::VarWChar, 20);
        rows.OpenFabricated();
        for (int i = 0; i < 50; ++i) {
            rows.AddNew();
            rows.setValue(0, i + 1);
            rows.setValue(1, QDateTime(QDate(2025, 3, 3), QTime(8, i, 5)));
            rows.setValue(2, 1);
            rows.setValue(3, QStringLiteral("OPER1"));
            rows.setValue(5, 25.0 + (i % 7) * 0.01);
            rows.setValue(6, 100.0 + (i % 5) * 0.1);
            rows.setValue(7, QStringLiteral("BR"));
            rows.Update();
        }
        const double fin = vb::DateSerial(2025, 3, 4);
        d.car = &car;
        d.num = 3;
        d.stats = EstadisticasCertificado(rows, car, 3, hist, fin);
        for (int i = 0; i <= 3; ++i) {
            d.sup.push_back(LSupEspEnFecha(hist, i, fin));
            d.nom.push_back(LMedEspEnFecha(hist, i, fin));
            d.inf.push_back(LInfEspEnFecha(hist, i, fin));
        }
        d.rows = &rows;
        d.ccpk = QStringLiteral("1/PP");
        d.concepto = [](const QString& c) -> std::optional<QString> {
            if (c == u"Lote")
                return QStringLiteral("L-77");
            return std::nullopt;
        };
        d.grafica = [this](int tipo, int columna, const QString& tipGra) {
            pedidas << QStringLiteral("%1/%2/%3/%4/%5")
                           .arg(tipo)
                           .arg(columna)
                           .arg(tipGra)
                           .arg(Parametros().ParamGrafica.IndiceGrafica)
                           .arg(Seleccion().CaractSelec);
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            return img;
        };
    }

    // A workbook of two sheets whose cells all read "keep", with the names.
    xlsx::Workbook libro(const std::vector<std::pair<const char*, const char*>>& nombres)
    {
        xlsx::Workbook w = xlsx::Workbook::create({QStringLiteral("Hoja1"), QStringLiteral("Hoja 2")});
        for (int h = 0; h < 2; ++h)
            for (int r = 1; r <= 60; ++r)
                for (int c = 1; c <= 8; ++c)
                    w.setText(h, r, c, QStringLiteral("keep"));
        for (const auto& [n, f] : nombres)
            w.addName({QString::fromLatin1(n), -1, QString::fromLatin1(f), false});
        return w;
    }

    static QString texto(const xlsx::Workbook& w, int h, int r, int c)
    {
        const xlsx::CellValue v = w.cell(h, r, c);
        return v.kind == xlsx::CellValue::Kind::Number ? vb::CStr(v.number) : v.text;
    }

    ArregloCaracteristicas car;
    HistEspecificacionesT hist;
    db::Recordset rows;
    DatosCertificadoLibro d;
    QStringList pedidas;
    ui::TestUi ui;
};

TEST_F(LibroEnMemoria, EachNameReachesItsCellsAndEveryOtherCellKeepsWhatItHad)
{
    xlsx::Workbook w = libro({{"AV_LARGO", "Hoja1!$A$1"},     {"AV_NADA", "Hoja1!$A$2"},
                              {"VR_DIAM", "Hoja1!$D$1:$D$3"}, {"NE_9", "Hoja1!$A$3"},
                              {"VU_Lote", "Hoja1!$A$4"},      {"VU_Otro", "Hoja1!$A$5"},
                              {"VA_FECHA", "Hoja1!$A$6"},     {"VA_HORA", "Hoja1!$A$7"},
                              {"VA_N", "Hoja1!$A$8"},         {"VA_ACABADO", "Hoja1!$A$9"},
                              {"MALO", "Hoja1!#NAME?"},       {"ZZ_DIAM", "Hoja1!$A$10"},
                              {"vu_Lote", "Hoja1!$A$11"},     {"CP", "'Hoja 2'!$A$1:$B$2"},
                              {"ZU_DIAM", "Hoja1!$A$12"},     {"NC_DIAM", "Hoja1!$A$13"},
                              {"VR_HORA", "'Hoja 2'!$F$1"},   {"ND_DIAM", "Hoja1!$A$14"}});
    LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
    l.libro = std::move(w);
    QStringList vistos;
    LlenaCertificadoLibro(l, d, [&](const QString& t) { vistos << t; });
    EXPECT_FALSE(l.termina);
    EXPECT_TRUE(ui.shown().isEmpty()) << "no name here asks or says anything";
    ASSERT_EQ(vistos.size(), 18);
    EXPECT_EQ(vistos[2], QStringLiteral("3/18  VR_DIAM =Hoja1!$D$1:$D$3"));

    const xlsx::Workbook& r = l.libro;
    const IndicesCap& largo = d.stats[2];
    const IndicesCap& diam = d.stats[1];
    ASSERT_GT(largo.count, 0);
    EXPECT_DOUBLE_EQ(r.cell(0, 1, 1).number, largo.mean) << "the code without its dash";
    EXPECT_EQ(texto(r, 0, 2, 1), QStringLiteral("keep")) << "no such column: left alone";
    for (int i = 0; i < 50; ++i)
        ASSERT_DOUBLE_EQ(r.cell(0, 1 + i, 4).number, 25.0 + (i % 7) * 0.01) << "row " << i + 1;
    EXPECT_EQ(texto(r, 0, 51, 4), QStringLiteral("keep")) << "fifty cells down, whatever the range's size";
    const struct {
        int fila;
        QString esperado;
    } casos[] = {
        {3, QStringLiteral("Línea 1")},      // NE_9: description 1, trimmed
        {4, QStringLiteral("L-77")},         // a concept with its row
        {5, QStringLiteral("keep")},         // a concept without one
        {6, QStringLiteral("2025-03-3")},    // FECHA of the first row
        {7, QStringLiteral("08:00:05")},
        {8, QStringLiteral("1")},
        {9, QStringLiteral("BR")},
        {10, QStringLiteral("keep")},        // an unknown prefix
        {11, QStringLiteral("keep")},        // names are read as written
        {13, QStringLiteral("Diámetro")},
        {14, QStringLiteral("50")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(texto(r, 0, c.fila, 1), c.esperado) << "row " << c.fila;
    EXPECT_EQ(r.cell(0, 14, 1).kind, xlsx::CellValue::Kind::Number);
    for (int rr = 1; rr <= 2; ++rr)
        for (int cc = 1; cc <= 2; ++cc)
            EXPECT_EQ(texto(r, 1, rr, cc), QStringLiteral("EJE-100")) << "every cell of the block";
    // "1/PP": sigma of the Z names is the standard deviation with n - 1.
    EXPECT_DOUBLE_EQ(r.cell(0, 12, 1).number, DivSegura(d.sup[1] - diam.mean, diam.sdN1));
    EXPECT_NE(diam.sdN1, diam.sdR);
    EXPECT_EQ(texto(r, 1, 1, 6), QStringLiteral("08:00:05"));
    EXPECT_EQ(texto(r, 1, 50, 6), QStringLiteral("08:49:05"));
}

TEST_F(LibroEnMemoria, PicturesFillTheirRangesFromTheChartKindOfTheirPrefix)
{
    xlsx::Workbook w = libro({{"HI_DIAM", "Hoja1!$B$2:$D$9"},
                              {"VG_LARGO", "Hoja1!$F$2:$H$9"},
                              {"VS_DIAM", "'Hoja 2'!$A$1:$C$5"},
                              {"HC_DIAM?_LARGO?", "Hoja1!$A$20:$E$30"}});
    LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
    l.libro = std::move(w);
    Parametros().ParamGrafica.IndiceGrafica = 3;
    Seleccion().CaractSelec = QStringLiteral("_DIAM?");
    LlenaCertificadoLibro(l, d);
    EXPECT_EQ(pedidas, (QStringList{"14/1//3/_DIAM?", "1/2//1/_DIAM?", "5/1//5/_DIAM?", "15/0/HCOL/5/_DIAM?_LARGO?"}));
    EXPECT_EQ(Parametros().ParamGrafica.IndiceGrafica, 5) << "left as the last picture set it";
    EXPECT_EQ(Seleccion().CaractSelec, QStringLiteral("_DIAM?_LARGO?"));
    EXPECT_EQ(l.libro.pictures(0), (std::vector<xlsx::Area>{{QStringLiteral("Hoja1"), 2, 2, 9, 4},
                                                           {QStringLiteral("Hoja1"), 2, 6, 9, 8},
                                                           {QStringLiteral("Hoja1"), 20, 1, 30, 5}}));
    EXPECT_EQ(l.libro.pictures(1), (std::vector<xlsx::Area>{{QStringLiteral("Hoja 2"), 1, 1, 5, 3}}));
}

// A characteristic's statistics, description or picture on a reserved
// column has no characteristic behind it: the run ends with the message;
// VA_ and VR_ read the reserved columns.
TEST_F(LibroEnMemoria, ACharacteristicNameOnAReservedColumnEndsTheRun)
{
    for (const char* n : {"AV_FECHA", "NC_N", "HI_TURNO", "ES_OPERADOR"}) {
        SCOPED_TRACE(n);
        LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
        l.libro = libro({{"CP", "Hoja1!$A$1"}, {n, "Hoja1!$B$1"}, {"CC_DIAM", "Hoja1!$C$1"}});
        ui.answer(ui::Answer::Ok);
        LlenaCertificadoLibro(l, d);
        EXPECT_TRUE(l.termina);
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Certifi!CertiProcExcel.\nDoing Set Celda = =Hoja1!$B$1\n\n")))
            << ui.last().text.toStdString();
        EXPECT_TRUE(ui.last().text.endsWith(LangText(12, 6)));
        EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
        EXPECT_EQ(texto(l.libro, 0, 1, 3), QStringLiteral("keep")) << "nothing after it";
        EXPECT_TRUE(pedidas.isEmpty());
        ui.clearShown();
    }
    LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
    l.libro = libro({{"VA_BITACORA", "Hoja1!$A$1"}, {"VR_TURNO", "Hoja1!$B$1"}});
    LlenaCertificadoLibro(l, d);
    EXPECT_FALSE(l.termina);
    EXPECT_EQ(texto(l.libro, 0, 1, 1), QStringLiteral("keep")) << "a Null leaves its cell";
    EXPECT_EQ(texto(l.libro, 0, 50, 2), QStringLiteral("1"));
}

// A name that points nowhere is the workbook's refusal: Yes tries it
// again, No passes over it and the run goes on.
TEST_F(LibroEnMemoria, ARangeThatCannotBeTakenAsksWhetherToTryAgain)
{
    LlenadoLibro l(QStringLiteral("Certifi!CertiProcExcel."));
    l.libro = libro({{"CU", "#REF!"}, {"CP", "Hoja1!$A$1"}, {"CC_DIAM", "Nada!$A$1"}, {"UC_DIAM", "Hoja1!$A$2"}});
    ui.answer(ui::Answer::Yes);
    ui.answer(ui::Answer::No);
    ui.answer(ui::Answer::No);
    LlenaCertificadoLibro(l, d);
    EXPECT_FALSE(l.termina);
    ASSERT_EQ(ui.shown().size(), 3);
    EXPECT_TRUE(ui.shown()[0].text.startsWith(QStringLiteral("Certifi!CertiProcExcel.\nDoing Set Celda = =#REF!\n\n")));
    EXPECT_TRUE(ui.shown()[0].text.endsWith(LangText(10, 6) + u'\n' + LangText(11, 6)));
    EXPECT_EQ(ui.shown()[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ui.shown()[1].text, ui.shown()[0].text) << "the same step again";
    EXPECT_TRUE(ui.shown()[2].text.contains(QStringLiteral("\"Nada\""))) << ui.shown()[2].text.toStdString();
    EXPECT_EQ(texto(l.libro, 0, 1, 1), QStringLiteral("EJE-100"));
    EXPECT_EQ(texto(l.libro, 0, 2, 1), QStringLiteral("mm"));
}

// Any name and reference through the classifier: the reading of each class.
TEST(NombresLibro, TheClassOfANameAndWhatItCarries)
{
    using C = NombreLibro::Clase;
    const struct {
        const char* nombre;
        const char* formula;
        bool mayusculas;
        C clase;
        const char* codigo;
        const char* resto;
        int idioma;
    } casos[] = {
        {"CU", "H!$A$1", false, C::Encabezado, "CU", "", 1},
        {"cu", "H!$A$1", false, C::Otro, "", "", 1},
        {"cu", "H!$A$1", true, C::Encabezado, "CU", "", 1},
        {"CU", "H!#NAME?", false, C::Omitido, "", "", 1},
        {"NE_9", "H!$A$1", false, C::Descripcion, "NE_", "", 1},
        {"NF_3", "H!$A$1", false, C::Descripcion, "NF_", "", 3},
        {"NM_x", "H!$A$1", false, C::Descripcion, "NM_", "", 1},
        {"VU_Lote", "H!$A$1", false, C::Concepto, "VU_", "Lote", 1},
        {"HC_DIAM?_LONG?", "H!$A$1", false, C::Colectivo, "HC_", "_DIAM?_LONG?", 1},
        {"AV_DIAM", "H!$A$1", false, C::Columna, "AV_", "DIAM", 1},
        {"AV_", "H!$A$1", false, C::Otro, "", "", 1},
        {"AVX_DIAM", "H!$A$1", false, C::Otro, "", "", 1},
        {"QQ_X", "#REF!", false, C::Columna, "QQ_", "X", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const NombreLibro n = ClasificaNombre(QString::fromLatin1(c.nombre), QString::fromLatin1(c.formula), c.mayusculas);
        EXPECT_EQ(n.clase, c.clase);
        EXPECT_EQ(n.codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(n.resto, QString::fromLatin1(c.resto));
        EXPECT_EQ(n.idioma, c.idioma);
    }
}

// --- The certificate window on the sample installation --------------------

// The sheet's fifty rows of the day, the chart windows registered, and the
// desktop's opening recorded.
class CertificadoLibroVentana : public test::CertifiForm {
protected:
    void SetUp() override
    {
        CertifiForm::SetUp();
        for (int i = 3; i < 50; ++i)
            fila(dia + 0.5 + i / 1440.0, 25.0 + ((i * 7) % 11) * 0.005);
        clona();
        RegistraGrVar();
        RegistraHisto();
        RegistraHistoCol();
        ASSERT_EQ(EscribeClaveProteccionLibros(Globales().RutaConf, QStringLiteral("clave-77-larga")), QString());
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
    }
    void TearDown() override
    {
        SetAbridorDocumentos({});
        BorraRegistroVentanas();
        CertifiForm::TearDown();
    }
    // Prepare on the template with the save-as box as given.
    QString prepara(Certifi& w, const QString& nombre, bool guardar, const QString& como)
    {
        elige(w, nombre);
        w.chkSaveAs->setChecked(guardar);
        w.txtSaveAs->setText(como);
        w.Preparar_Click();
        return w.ArchivoCertificado;
    }
    QStringList abiertos;
};

// Every prefix once, in a template an independent writer made; read back by
// that writer's reader and by LibreOffice.
const char* HazPlantilla = R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Cert'
ws2 = wb.create_sheet('Valores')
pre = sys.argv[2].split(',')
for i, p in enumerate(pre):
    wb.defined_names.append(DefinedName(p + 'DIAM', attr_text="Cert!$B$%d" % (i + 1)))
for n, t in [('HI_DIAM', 'Cert!$E$2:$J$14'), ('VG_DIAM', 'Cert!$E$16:$J$28'), ('VS_DIAM', 'Cert!$L$2:$Q$14'),
             ('HC_DIAM?_LONG?', 'Cert!$L$16:$Q$28'), ('VR_DIAM', 'Valores!$A$1'), ('VU_Cliente', 'Cert!$C$1'),
             ('CF', 'Cert!$C$2'), ('NF', 'Cert!$C$3')]:
    wb.defined_names.append(DefinedName(n, attr_text=t))
wb.save(sys.argv[1])
)";

const char* LeeLleno = R"(
import sys, json, base64, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws, v = wb['Cert'], wb['Valores']
cells = {}
for dn in wb.defined_names.definedName:
    for title, coord in dn.destinations:
        if ':' not in coord:
            cells[dn.name] = wb[title][coord.replace('$', '')].value
pics = [[wb.worksheets.index(s), i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row,
         base64.b64encode(i._data()).decode()] for s in wb.worksheets for i in s._images]
prot = [{k: getattr(s.protection, k) for k in ['sheet', 'objects', 'scenarios', 'formatCells', 'formatColumns',
        'formatRows', 'insertColumns', 'insertRows', 'insertHyperlinks', 'deleteColumns', 'deleteRows', 'sort',
        'autoFilter', 'pivotTables', 'selectLockedCells', 'selectUnlockedCells']} for s in wb.worksheets]
col = [v.cell(row=r, column=1).value for r in range(1, 52)]
print(json.dumps({'cells': cells, 'pics': pics, 'prot': prot, 'col': col}))
)";

TEST_F(CertificadoLibroVentana, EveryPrefixFillsItsCellFromTheCertificatesStatisticsWithTheChartsPictures)
{
    const QString prefijos = QStringLiteral("CC_,NC_,CN_,BC_,UC_,ES_,EC_,EI_,ND_,AV_,MI_,MA_,SD_,SS_,SR_,PP_,PK_,CP_,CK_,"
                                            "TS_,TC_,TK_,FA_,FI_,FB_,ZU_,ZT_,ZL_,VA_");
    const QString ruta = Globales().RutaCCC + QStringLiteral("Todo77.xlsx");
    test::runPython(HazPlantilla, {ruta, prefijos});
    const QByteArray antes = test::readAll(ruta);
    Parametros().ParamGrafica.CCpk = QStringLiteral("CPM");
    Certifi w;
    const QString como = Carpeta() + QStringLiteral("Nueva77/Sub/CERT77.XLSX");
    const QString hecho = prepara(w, QStringLiteral("Todo77.xlsx"), true, como);
    ASSERT_EQ(hecho, como) << "the extension in any case";
    EXPECT_EQ(abiertos, QStringList{como}) << "handed to the desktop in place of a preview";
    EXPECT_EQ(test::readAll(ruta), antes) << "the template is never written";
    EXPECT_FALSE(w.Preparar->isEnabled()) << "another workbook certificate chooses its template anew";
    EXPECT_TRUE(w.lblName->text().isEmpty());

    // The certificate's statistics over the same rows, under the limits at
    // the selection's end.
    ASSERT_TRUE(PreparaDatosCertificado(QString(), 1));
    const EstadoGlobal& g = Globales();
    const double fin = Parametros().ParamGrafica.FechaHasta;
    const std::vector<IndicesCap> st =
        EstadisticasCertificado(Seleccion().RsAnalisis, g.Caracteristicas, g.NumCaracteristicas, g.HistEspecificaciones, fin);
    const IndicesCap& e = st[1];
    ASSERT_EQ(e.count, 50);
    const double sup = LSupEspEnFecha(g.HistEspecificaciones, 1, fin);
    const double nom = LMedEspEnFecha(g.HistEspecificaciones, 1, fin);
    const double inf = LInfEspEnFecha(g.HistEspecificaciones, 1, fin);
    const RegCaracteristica& c = g.Caracteristicas[1];

    const QJsonObject o = QJsonDocument::fromJson(test::runPython(LeeLleno, {hecho}).toUtf8()).object();
    const QJsonObject cells = o["cells"].toObject();
    const std::pair<const char*, double> numeros[] = {
        {"ES_", sup},         {"EC_", nom},         {"EI_", inf},         {"ND_", e.count},   {"AV_", e.mean},
        {"MI_", e.min},       {"MA_", e.max},       {"SD_", e.sdN},       {"SS_", e.sdN1},    {"SR_", e.sdR},
        {"PP_", e.Pp},        {"PK_", e.Ppk},       {"CP_", e.Cp},        {"CK_", e.Cpk},     {"TS_", e.sdT},
        {"TC_", e.Cpm},       {"TK_", e.Cpmk},      {"FA_", e.above},     {"FI_", e.inside},  {"FB_", e.below},
        {"ZU_", (sup - e.mean) / e.sdT}, {"ZT_", (e.mean - nom) / e.sdT}, {"ZL_", (e.mean - inf) / e.sdT},
        {"VA_", 25.0}};
    for (const auto& [p, x] : numeros)
        EXPECT_NEAR(cells[QLatin1String(p) + QStringLiteral("DIAM")].toDouble(-1e300), x, 1e-12 * std::max(1.0, std::fabs(x))) << p;
    const std::pair<const char*, QString> textos[] = {
        {"CC_", c.ClaveCar}, {"NC_", vb::Trim(c.Descripciones[1])}, {"CN_", vb::Trim(c.Descripciones[2])},
        {"BC_", vb::Trim(c.Descripciones[3])}, {"UC_", c.Unidad}};
    for (const auto& [p, t] : textos)
        EXPECT_EQ(cells[QLatin1String(p) + QStringLiteral("DIAM")].toString(), t) << p;
    EXPECT_EQ(cells["VU_Cliente"].toString(), "Cliente") << "the concept's row as the window made it";
    EXPECT_EQ(cells["CF"].toString(), "DIMEN");
    EXPECT_EQ(cells["NF"].toString(), "Dimensiones");
    const QJsonArray col = o["col"].toArray();
    EXPECT_DOUBLE_EQ(col[0].toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(col[49].toDouble(), 25.0 + ((49 * 7) % 11) * 0.005);
    EXPECT_TRUE(col[50].isNull());

    // Every sheet locked but for hyperlinks.
    for (const QJsonValue& p : o["prot"].toArray()) {
        const QJsonObject f = p.toObject();
        EXPECT_TRUE(f["sheet"].toBool());
        EXPECT_TRUE(f["objects"].toBool());
        EXPECT_TRUE(f["scenarios"].toBool());
        for (const char* k : {"formatCells", "formatColumns", "formatRows", "insertColumns", "insertRows", "deleteColumns",
                              "deleteRows", "sort", "autoFilter", "pivotTables"})
            EXPECT_TRUE(f[QLatin1String(k)].toBool()) << k << " refused";
        EXPECT_FALSE(f["insertHyperlinks"].toBool()) << "hyperlinks allowed";
    }

    // The pictures over their ranges are the chart windows' own drawing of
    // the same rows.
    const QJsonArray pics = o["pics"].toArray();
    ASSERT_EQ(pics.size(), 4);
    const QStringList anclas = {"[0,4,1,10,14]", "[0,4,15,10,28]", "[0,11,1,17,14]", "[0,11,15,17,28]"};
    const struct {
        int tipo;
        const char* tipGra;
        const char* selec;
    } ventanas[] = {{14, "", ""}, {1, "", ""}, {5, "", ""}, {15, "HCOL", "_DIAM?_LONG?"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QJsonArray a = pics[i].toArray();
        const QByteArray datos = QByteArray::fromBase64(a.takeAt(5).toString().toLatin1());
        EXPECT_EQ(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)), anclas[i]);
        if (ventanas[i].tipo == 1 || ventanas[i].tipo == 5)
            Parametros().ParamGrafica.IndiceGrafica = qint16(ventanas[i].tipo);
        if (*ventanas[i].selec)
            Seleccion().CaractSelec = QString::fromLatin1(ventanas[i].selec);
        const QImage propia = GraficaIncrustada(ventanas[i].tipo, ProcCertificado, ventanas[i].tipo == 15 ? 0 : 1,
                                                QString::fromLatin1(ventanas[i].tipGra));
        ASSERT_FALSE(propia.isNull());
        EXPECT_EQ(QImage::fromData(datos).convertToFormat(QImage::Format_RGB32), propia.convertToFormat(QImage::Format_RGB32));
    }

    // LibreOffice reads the filled workbook as well.
    ASSERT_TRUE(test::libreOfficeConvert({hecho}, QStringLiteral("csv"), Carpeta() + QStringLiteral("csv"),
                                         Carpeta() + QStringLiteral("perfil")));
    const QString csv =
        QString::fromUtf8(test::readAll(test::convertedPath(hecho, QStringLiteral("csv"), Carpeta() + QStringLiteral("csv"))));
    EXPECT_TRUE(csv.startsWith(QStringLiteral(",DIAM,Cliente"))) << csv.left(200).toStdString();
}

// Where the filled workbook goes, and what is never written.
TEST_F(CertificadoLibroVentana, TheSaveAsNameMustBeAWorkbookAndWithoutItTheReportsFolderTakesIt)
{
    xlsx::Workbook vacio = xlsx::Workbook::create({QStringLiteral("Hoja1"), QStringLiteral("Hoja2")});
    vacio.setText(0, 2, 2, QStringLiteral("Certificado"));
    const QString ruta = Globales().RutaCCC + QStringLiteral("Vacio77.xlsx");
    vacio.save(ruta);
    const QByteArray antes = test::readAll(ruta);
    const QString reportes = RutaReporte(LangText(0, 6), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    const struct {
        bool guardar;
        QString como;
        QString destino;   // empty: refused with text 30/6
    } casos[] = {
        {true, Carpeta() + QStringLiteral("Cartas/a.xls"), QString()},
        {true, Carpeta() + QStringLiteral("Cartas/sin extension"), QString()},
        {true, QStringLiteral("  ") + Carpeta() + QStringLiteral("Cartas\\b.Xlsx  "), Carpeta() + QStringLiteral("Cartas/b.Xlsx")},
        {true, QStringLiteral("suelto.xlsx"), CarpetaReporte(LangText(0, 6)) + QStringLiteral("suelto.xlsx")},
        {false, QStringLiteral("ignorado.xls"), reportes.left(reportes.size() - 4) + QStringLiteral(".xlsx")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como.toStdString());
        Certifi w;
        abiertos.clear();
        ui.clearShown();
        if (c.destino.isEmpty())
            ui.answer(ui::Answer::Ok);
        const QString hecho = prepara(w, QStringLiteral("Vacio77.xlsx"), c.guardar, c.como);
        EXPECT_EQ(hecho, c.destino);
        if (c.destino.isEmpty()) {
            ASSERT_EQ(ui.shown().size(), 1);
            EXPECT_TRUE(ui.last().text.startsWith(LangText(30, 6)));
            EXPECT_TRUE(abiertos.isEmpty());
            continue;
        }
        EXPECT_TRUE(ui.shown().isEmpty());
        EXPECT_EQ(abiertos, QStringList{c.destino});
        // A template without names comes out as it was, protected.
        const xlsx::Workbook l = xlsx::Workbook::open(hecho);
        EXPECT_EQ(l.cell(0, 2, 2).text, QStringLiteral("Certificado"));
        EXPECT_TRUE(l.isProtected(0));
        EXPECT_TRUE(l.isProtected(1));
    }
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("Cartas/a.xls")));
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("Cartas/sin extension")));
    EXPECT_EQ(test::readAll(ruta), antes);
}

// A legacy binary template is refused, naming the file; nothing is written.
TEST_F(CertificadoLibroVentana, ALegacyBinaryTemplateIsRefusedAndNothingIsWritten)
{
    QFile f(Globales().RutaCCC + QStringLiteral("Viejo77.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
    f.close();
    Certifi w;
    // Choosing it says so already.
    ui.answer(ui::Answer::Ok);
    elige(w, QStringLiteral("Viejo77.xls"));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Viejo77.xls is a legacy binary")));
    ui.clearShown();
    ui.answer(ui::Answer::Ok);
    w.chkSaveAs->setChecked(true);
    w.txtSaveAs->setText(Carpeta() + QStringLiteral("Viejo/v.xlsx"));
    w.Preparar_Click();
    EXPECT_TRUE(w.ArchivoCertificado.isEmpty());
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Certifi!CertiProcExcel.\nDoing Workbooks.Open ")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Viejo77.xls")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral(".xlsx")));
    EXPECT_TRUE(ui.last().text.endsWith(LangText(12, 6)));
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("Viejo/v.xlsx")));
    EXPECT_TRUE(abiertos.isEmpty());
}

// The save killed at any moment: the workbook whole or not there, and no
// temporary file left once a later save is done.
TEST_F(CertificadoLibroVentana, ACertificateSaveKilledAtAnyMomentLeavesAWholeWorkbookOrNone)
{
    for (int i = 50; i < 3000; ++i)
        fila(dia + 0.6 + i / 86400.0, 25.0 + (i % 7) * 0.01);
    clona();
    xlsx::Workbook t = xlsx::Workbook::create({QStringLiteral("Hoja1")});
    t.addName({QStringLiteral("VR_DIAM"), -1, QStringLiteral("Hoja1!$A$1"), false});
    t.addName({QStringLiteral("VR_FECHA"), -1, QStringLiteral("Hoja1!$B$1"), false});
    t.save(Globales().RutaCCC + QStringLiteral("Muerte77.xlsx"));
    const QString destino = Carpeta() + QStringLiteral("Muertes/cert.xlsx");
    const auto entero = [&] {
        const xlsx::Workbook l = xlsx::Workbook::open(destino);
        return l.cell(0, 3000, 1).kind == xlsx::CellValue::Kind::Number && l.isProtected(0);
    };
    const auto restos = [&] {
        return QDir(Carpeta() + QStringLiteral("Muertes")).entryList({QStringLiteral(".cert.xlsx.*")}, QDir::Files | QDir::Hidden);
    };
    const auto corre = [&] {
        return CertiProcExcel(QStringLiteral("Certifi"), QStringLiteral("Muerte77.xlsx"), QString(), 1, true, destino,
                              LangText(0, 6), {}, [](int, int, const QString&) { return QImage(); });
    };
    const int n = std::max(8, qEnvironmentVariableIntValue("VT_MUERTES"));
    int muertes = 0;
    for (int vez = 0; vez < n; ++vez) {
        const qint64 us = test::RunKilledAfter(
            [&] {
                for (;;)
                    corre();
            },
            QRandomGenerator::global()->bounded(1000, 1500000));
        muertes += us < 0;
        if (QFile::exists(destino)) {
            EXPECT_TRUE(entero()) << "killed at try " << vez;
        }
        EXPECT_LE(restos().size(), 1);
    }
    EXPECT_GT(muertes, 0);
    EXPECT_EQ(corre(), destino);
    EXPECT_TRUE(entero());
    EXPECT_TRUE(restos().isEmpty());
}

} // namespace
