#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Locale.h"
#include "platform/xlsx/Workbook.h"
#include "reports/Certificado.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;

namespace {

// Two characteristics and three rows: DIAM of kind V, width 9, three
// decimals, both limits; ACABADO of kind D, width 14.
class Certificado : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().RutaConf = test::buildPath(QStringLiteral("OMx/"));   // the normal table
        car.resize(3);
        car[1].ClaveCar = QStringLiteral("DIAM");
        car[1].Descripciones[1] = QStringLiteral(" Diámetro ");
        car[1].Descripciones[2] = QStringLiteral("Diameter");
        car[1].Unidad = QStringLiteral("mm");
        car[1].TipoAnalisis = QStringLiteral("V");
        car[1].LadosLimite = QStringLiteral("B");
        car[1].AnchoColumna = 9;
        car[1].TamSubgrupo = 1;
        car[1].FormatoValor = QStringLiteral("###0.000");
        car[2].ClaveCar = QStringLiteral("ACABADO");
        car[2].TipoAnalisis = QStringLiteral("D");
        car[2].LadosLimite = QStringLiteral("N");
        car[2].AnchoColumna = 14;
        filas.AppendField(QStringLiteral("N"), db::adtype::Integer);
        filas.AppendField(QStringLiteral("FECHA"), db::adtype::Date);
        filas.AppendField(QStringLiteral("TURNO"), db::adtype::Integer);
        filas.AppendField(QStringLiteral("OPERADOR"), db::adtype::VarWChar, 20);
        filas.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
        filas.AppendField(QStringLiteral("ACABADO"), db::adtype::VarWChar, 20);
        filas.OpenFabricated();
        const double diam[] = {10.0, 10.2, 10.4};
        const char* acabado[] = {"BR", "0) Or (1", "MA"};
        for (int i = 0; i < 3; ++i) {
            filas.AddNew();
            filas.setValue(0, i + 1);
            filas.setValue(1, QDateTime(QDate(2025, 3, 3), QTime(8 + i, 5, 9)));
            filas.setValue(2, 1);
            filas.setValue(3, QStringLiteral("OP%1").arg(i + 1));
            filas.setValue(4, diam[i]);
            filas.setValue(5, QString::fromLatin1(acabado[i]));
            filas.Update();
        }
        hist.reset(2);
        RegEspecificacion e;
        e.FechaVigor = vb::DateSerial(2024, 1, 1);
        e.InfE = 9.5, e.MedE = 10, e.SupE = 11;
        hist.agrega(1, e);
        ctx.car = &car;
        ctx.num = 2;
        ctx.stats = EstadisticasCertificado(filas, car, 2, hist, vb::DateSerial(2025, 3, 4));
        ctx.esSup = {0, 11, 0};
        ctx.esInf = {0, 9.5, 0};
        ctx.cabecera = {{QStringLiteral("CU"), QStringLiteral("AB")}, {QStringLiteral("CP"), QStringLiteral("EJE-100")}};
        ctx.valores = {QStringLiteral("X"), QStringLiteral("ABCDEF")};
        ctx.rows = &filas;
        filas.MoveFirst();
    }
    void TearDown() override
    {
        vb::ResetLocale();
        Globales().reset();
    }

    // The body's lines as written, with the result.
    QStringList cuerpo(const QStringList& body, ResultadoCertificado* r = nullptr)
    {
        QStringList out;
        filas.MoveFirst();
        const ResultadoCertificado res = ProcesaCuerpo(body, 0, ctx, [&out](const QString& l) { out << l; });
        if (r)
            *r = res;
        return out;
    }

    ArregloCaracteristicas car;
    db::Recordset filas;
    HistEspecificacionesT hist;
    ContextoCertificado ctx;
    ui::TestUi ui;
};

TEST(CabeceraCertificado, CommentsCountAndConcepts)
{
    QStringList ciento30{QStringLiteral("130")};
    for (int i = 1; i <= 130; ++i)
        ciento30 << QStringLiteral("C%1").arg(i);
    ciento30 << QStringLiteral("body");
    struct Caso {
        const char* nombre;
        QStringList lineas;
        QStringList conceptos;
        qsizetype cuerpo;
    } casos[] = {
        {"only comments", {"REM a", "rem b", "Rem"}, {}, 3},
        {"comments among the concepts", {"REM x", "2", "rem skip", "Lote", "Pedido", "body"}, {"Lote", "Pedido"}, 5},
        {"a count read at the line's start", {"2 concepts", "A", "B"}, {"A", "B"}, 3},
        {"a count rounded", {"1.6", "A", "B", "c"}, {"A", "B"}, 3},
        {"no number: no concepts", {"Cliente", "A"}, {}, 1},
        {"ending before N", {"5", "A", "B"}, {"A", "B"}, 3},
        {"a TAB kept", {"1", "Lote\tA"}, {"Lote\tA"}, 2},
    };
    for (const Caso& c : casos) {
        const CabeceraCertificado h = LeeCabeceraCertificado(c.lineas);
        EXPECT_EQ(h.conceptos, c.conceptos) << c.nombre;
        EXPECT_EQ(h.inicioCuerpo, c.cuerpo) << c.nombre;
    }
    const CabeceraCertificado h = LeeCabeceraCertificado(ciento30);
    ASSERT_EQ(h.conceptos.size(), 120);
    EXPECT_EQ(h.conceptos.last(), QStringLiteral("C120"));
    EXPECT_EQ(h.inicioCuerpo, 131) << "all 130 concept lines belong to the header";
}

TEST_F(Certificado, StatisticsWorkedByHandAndEqualToTheCapabilityRoutine)
{
    const IndicesCap& e = ctx.stats[1];
    // 10.0, 10.2, 10.4: deviations -0.2, 0, 0.2; moving ranges 0.2, 0.2.
    EXPECT_EQ(e.count, 3);
    EXPECT_NEAR(e.mean, 10.2, 1e-12);
    EXPECT_NEAR(e.sdN, std::sqrt(0.08 / 3), 1e-12);
    EXPECT_NEAR(e.sdN1, 0.2, 1e-12);
    EXPECT_NEAR(e.sdR, 0.2 / 1.128, 1e-12);
    EXPECT_NEAR(e.Pp, 1.5 / 1.2, 1e-12);
    EXPECT_NEAR(e.Ppk, 0.7 / 0.6, 1e-12);
    EXPECT_NEAR(e.Cpk, 0.7 / (3 * 0.2 / 1.128), 1e-12);
    IndicesCap directo;
    IndicesCapacidad(filas, QStringLiteral("DIAM"), QStringLiteral("B"), 11, 10, 9.5, 1, directo);
    EXPECT_EQ(e.mean, directo.mean);
    EXPECT_EQ(e.Cpk, directo.Cpk);
    EXPECT_EQ(e.Ppk, directo.Ppk);
    EXPECT_EQ(e.sdR, directo.sdR);
    // Kinds D and L keep every statistic at zero.
    const IndicesCap ceros;
    for (const char* k : {"D", "L"}) {
        car[2].TipoAnalisis = QString::fromLatin1(k);
        car[2].ClaveCar = QStringLiteral("DIAM");   // values it could have read
        const IndicesCap z = EstadisticasCertificado(filas, car, 2, hist, vb::DateSerial(2025, 3, 4))[2];
        EXPECT_EQ(z.count, 0) << k;
        EXPECT_EQ(z.mean, ceros.mean) << k;
        EXPECT_EQ(z.Cpk, ceros.Cpk) << k;
    }
}

TEST_F(Certificado, CodesOfALine)
{
    struct Caso {
        const char* linea;
        const char* escrita;
    } casos[] = {
        {"User @CU|", "User AB |"},
        {"Mean @AV01    |", "Mean    10.200|"},
        {"@MI01    @MA01    @SD01    @SS01    @SR01    ", "   10.000   10.400    0.163    0.200    0.177"},
        {"ND @ND01    Pp @PP01    Ppk @PK01    Cpk @CK01    ",
         "ND         3Pp      1.25Ppk      1.17Cpk      1.32"},
        {"@CC01 @NC01    @CN01    @UC01", "DIAM  Diámetro Diameter mm   "},
        {"limits @EI01    @ES01    |", "limits     9.500   11.000|"},
        {"unknown @XY01 code", "unknown OP101 code"},
        {"row @-4 @-3       @-2      @-1 @00", "row 1   2025-03-3 08:05:09 1   OP1"},
        {"value @01      |@02", "value    10.000|BR "},
        {"short@CP", "shortEJE-100"},
        {"no code here", "no code here"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(GencccCara(QString::fromUtf8(c.linea), ctx), QString::fromUtf8(c.escrita)) << c.linea;
    EXPECT_EQ(GencccCara(QStringLiteral("D @ND02         |"), ctx), QStringLiteral("D ") + QString(13, u' ') + QStringLiteral("0|"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(Certificado, ALimitPrintsUnlessItsSideIsUnused)
{
    ctx.esInf[1] = 0;   // a real lower limit of zero
    struct Caso {
        const char* lados;
        const char* escrita;
    } casos[] = {
        {"B", "[    0.000][   11.000]"},
        {"S", "[         ][   11.000]"},
        {"I", "[    0.000][         ]"},
        {"N", "[         ][         ]"},
    };
    for (const Caso& c : casos) {
        car[1].LadosLimite = QString::fromLatin1(c.lados);
        EXPECT_EQ(GencccCara(QStringLiteral("[@EI01    ][@ES01    ]"), ctx), QString::fromLatin1(c.escrita)) << c.lados;
    }
}

TEST_F(Certificado, ACharacteristicBeyondTheFormatIsWarnedAndTakenAsTheFirst)
{
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(GencccCara(QStringLiteral("@CC07"), ctx), QStringLiteral("DIAM "));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].endsWith(QStringLiteral(" 7\n@CC07")));
}

TEST_F(Certificado, ConceptValuesRepeatsAndPlainLines)
{
    const QStringList escritas = cuerpo({
        "&01 rest",            // a one-letter value leaves the reference's digits
        "&02 rest",            // six letters overwrite three more
        "&",                   // a page break is no reference
        "&9 &00 &03",          // references to no concept stay
        "|@01",                // written once per row, bar kept
        "[REPEAT",
        "plain line",          // no "@": written once
        "row @-4",             // repeated
        "after @-4",           // no mark any more: the current row, now past the last
    });
    const QStringList esperadas{"X01 rest", "ABCDEFst", "&", "&9 &00 &03", "|   10.000", "|   10.200",
                                "|   10.400", "plain line", "row 1  ", "row 2  ", "row 3  "};
    EXPECT_EQ(escritas.mid(0, esperadas.size()), esperadas);
}

// A value that holds the mark of a reference or a code is written as text:
// read again, it would be written into itself without end.
TEST_F(Certificado, AValueHoldingAReferenceOrACodeIsText)
{
    ctx.valores = {QStringLiteral("A&01B"), QStringLiteral("@CU@AV01")};
    filas.MoveFirst();
    filas.setValue(3, QStringLiteral("x@00y"));   // an operator's text
    // The concept values go in first and the line's codes after, those a
    // value brings included, as the template's own.
    EXPECT_EQ(cuerpo({"&01   &02", "op @00      then @CU"}),
              (QStringList{"A&01B AB    10.200", "op x@00y    then AB "}));
}

TEST_F(Certificado, ADataCodeAfterARepeatedLineEndsTheCertificateKeepingItsLines)
{
    ResultadoCertificado r;
    const QStringList escritas = cuerpo({"head", "|@-4", "after @-4", "never"}, &r);
    EXPECT_EQ(escritas, (QStringList{"head", "|1  ", "|2  ", "|3  "}));
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->number, 3021);
    EXPECT_EQ(r.lineas, 4);
}

TEST_F(Certificado, AHoldingAlarmWritesItsLinesAndShowsItsBox)
{
    ui.answer(ui::Answer::Ok);
    ResultadoCertificado r;
    const QStringList escritas = cuerpo({"[ALARM=@AV01>10.1]", "next"}, &r);
    EXPECT_TRUE(r.alarma);
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(escritas, (QStringList{"", "ALARM: @AV01>10.1", "       10.2>10.1", "", "[ALARM=   10.2001]", "next"}));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0], QStringLiteral("ALARM: @AV01>10.1\n\t10.2>10.1"));
}

TEST_F(Certificado, AlarmValuesAreValuesOnly)
{
    struct Caso {
        const char* expr;
        bool salta;
    } casos[] = {
        {"@AV01<10.1", false},
        {"@CP01>1.4", true},     // Cp here, 1.41
        {"@ES01-@EI01=1.5", true},
        {"@02=\"BR\"", true},    // the first row's text
        {"@01=10", true},
        {"-@SD01<0", true},     // a value keeps its sign
    };
    for (const Caso& c : casos) {
        if (c.salta)
            ui.answer(ui::Answer::Ok);
        ResultadoCertificado r;
        cuerpo({QStringLiteral("[ALARM=") + QString::fromLatin1(c.expr) + u']'}, &r);
        EXPECT_EQ(r.alarma, c.salta) << c.expr;
        EXPECT_FALSE(r.error.has_value()) << c.expr;
    }
    // A stored text that reads as an expression stays a text: the second
    // row's "0) Or (1" does not make the condition hold.
    filas.MoveFirst();
    filas.MoveNext();
    ui.clearShown();
    const ResultadoCertificado r = ProcesaCuerpo({"[ALARM=@02=\"x\"]"}, 0, ctx, [](const QString&) {});
    EXPECT_FALSE(r.alarma);
    EXPECT_TRUE(ui.messages().isEmpty()) << "no evaluation error either";
}

TEST_F(Certificado, AlarmNumbersReadTheSameUnderACommaDecimalLocale)
{
    vb::Locale coma = vb::Locale::Default();
    coma.decimal = u',';
    coma.grouping = u'.';
    vb::SetLocale(coma);
    for (const char* e : {"@AV01>10.19", "@AV01<10.21", "@SD01>0.16"}) {
        ui.answer(ui::Answer::Ok);
        ResultadoCertificado r;
        cuerpo({QStringLiteral("[ALARM=") + QString::fromLatin1(e) + u']'}, &r);
        EXPECT_TRUE(r.alarma) << e;
        EXPECT_FALSE(r.error.has_value()) << e;
    }
}

TEST_F(Certificado, AlarmCodesOutOfRangeEndTheCertificate)
{
    for (const char* e : {"@AV03>1", "@AV00>1", "@00=1", "@05=1"}) {
        ResultadoCertificado r;
        const QStringList escritas = cuerpo({"first", QStringLiteral("[ALARM=") + QString::fromLatin1(e) + u']', "x"}, &r);
        ASSERT_TRUE(r.error.has_value()) << e;
        EXPECT_EQ(r.error->number, 9) << e;
        EXPECT_EQ(escritas, QStringList{"first"}) << e;
    }
}

TEST_F(Certificado, HelpersOfTheTemplates)
{
    for (const auto& [n, c] : std::initializer_list<std::pair<const char*, int>>{
             {" n ", -5}, {"Fecha", -4}, {"HORA", -3}, {"turno", -2}, {"OPERADOR", -1}, {"Bitacora", 0},
             {"diam", 1}, {"ACABADO", 2}, {"LONG", -99}})
        EXPECT_EQ(UbicaColumna(QString::fromLatin1(n), car, 2), c) << n;
    car[2].ClaveCar = QStringLiteral("ACA-BADO");
    EXPECT_EQ(UbicaColumna(QStringLiteral("ACABADO"), car, 2), 2) << "a code with a dash by its cleaned name";
    EXPECT_EQ(LimpiaNombreExcel(QStringLiteral("a-b c.d_e?f\\g$ñ")), QStringLiteral("AB C.D_E?F\\G").remove(u' '));
    EXPECT_EQ(SpacexTab(QStringLiteral("a\tb")), QStringLiteral("a       b"));
    EXPECT_EQ(EsPlantillaLibro(QStringLiteral("C.XLSX")), true);
    EXPECT_EQ(EsPlantillaLibro(QStringLiteral("c.xls ")), true);
    EXPECT_EQ(EsPlantillaLibro(QStringLiteral("c.txt")), false);
    const QStringList listadas{"Cliente.txt", "Libro.xlsx"};
    for (const auto& [n, si] : std::initializer_list<std::pair<const char*, bool>>{
             {"Cliente.txt", true}, {" Libro.xlsx ", true}, {"../Cliente.txt", false}, {"sub/Cliente.txt", false},
             {"..\\Cliente.txt", false}, {"/etc/passwd", false}, {"Otro.txt", false}, {"", false}})
        EXPECT_EQ(EsPlantillaListada(QString::fromLatin1(n), listadas), si) << n;
}

// The concept table in a real work database.
class CertifiTabla : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Globales().TipoBD = tipobd::Jet;
        const QString ruta = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(ruta), QString());
        trabajo.Open(ConnStr(ruta));
    }
    void TearDown() override
    {
        trabajo.Close();
        Globales().reset();
    }
    qint64 filas(const QString& arch)
    {
        db::Recordset rs = trabajo.OpenRecordset(QStringLiteral("Select count(*) from CERTIFI where Arch=?"),
                                                 db::CursorType::Static, db::LockType::ReadOnly, {arch});
        return rs.value(0).toLongLong();
    }
    QTemporaryDir dir;
    db::Conexion trabajo;
};

TEST_F(CertifiTabla, ConceptsAddedOnceKeptAndFoundWithAnApostrophe)
{
    const QStringList conceptos{"Cliente", "O'Brien's lot", "Pedido"};
    AgregaConceptos(trabajo, QStringLiteral("A.txt"), conceptos);
    AgregaConceptos(trabajo, QStringLiteral("A.txt"), conceptos);
    EXPECT_EQ(filas(QStringLiteral("A.txt")), 3) << "the same template twice adds no row";
    trabajo.Execute(QStringLiteral("Update CERTIFI set [Text]=? where Arch=? and Conc=?"),
                    {QStringLiteral("Morvel"), QStringLiteral("A.txt"), QStringLiteral("O'Brien's lot")});
    trabajo.Execute(QStringLiteral("Update CERTIFI set [Text]=Null where Conc='Pedido'"));
    // The template lost "Cliente" and gained "Lote".
    AgregaConceptos(trabajo, QStringLiteral("A.txt"), {"O'Brien's lot", "Pedido", "Lote"});
    EXPECT_EQ(filas(QStringLiteral("A.txt")), 4) << "a concept gone from the template keeps its row";
    EXPECT_EQ(ValoresConceptos(trabajo, QStringLiteral("A.txt"), {"O'Brien's lot", "Pedido", "Lote", "Nuevo"}),
              (QStringList{"Morvel", "", "Lote", "Nuevo"}));
    EXPECT_EQ(filas(QStringLiteral("B.txt")), 0);
}

// Adding a template's concepts killed at random moments: the work database
// stays whole and each template has all its rows or none.
TEST_F(CertifiTabla, AddingConceptsKilledAtAnyMomentAddsAllOrNone)
{
    QStringList conceptos;
    for (int i = 1; i <= MaxConceptos; ++i)
        conceptos << QStringLiteral("Concepto %1").arg(i);
    const QString cadena = trabajo.ConnectionString();
    trabajo.Close();
    const int n = std::max(8, qEnvironmentVariableIntValue("VT_MUERTES"));
    for (int vez = 0; vez < n; ++vez) {
        test::RunKilledAfter(
            [&] {
                db::Conexion con;
                con.Open(cadena);
                for (int k = 0;; ++k)
                    AgregaConceptos(con, QStringLiteral("K%1_%2.txt").arg(vez).arg(k), conceptos);
            },
            QRandomGenerator::global()->bounded(2000, 200000));
        trabajo.Open(cadena);
        db::Recordset ok = trabajo.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(ok.value(0).toString(), QStringLiteral("ok"));
        ok.Close();
        db::Recordset rs = trabajo.OpenRecordset(QStringLiteral("Select Arch, count(*) from CERTIFI group by Arch"));
        for (; !rs.Eof(); rs.MoveNext())
            EXPECT_EQ(rs.value(1).toInt(), MaxConceptos) << rs.value(0).toString().toStdString();
        rs.Close();
        trabajo.Close();
    }
    trabajo.Open(cadena);
}

TEST(ConceptosLibro, OnlyNamesBeginningWithUpperCaseVU)
{
    QTemporaryDir dir;
    xlsx::Workbook libro = xlsx::Workbook::create({QStringLiteral("Hoja1")});
    for (const char* n : {"VU_Cliente", "vu_pedido", "AV_DIAM", "VU_Lote", "Vu_x"})
        libro.addName({QString::fromLatin1(n), -1, QStringLiteral("Hoja1!$A$1"), false});
    const QString ruta = dir.filePath(QStringLiteral("Libro.xlsx"));
    libro.save(ruta);
    EXPECT_EQ(ConceptosPlantilla(ruta), (QStringList{"Cliente", "Lote"}));
}

} // namespace
