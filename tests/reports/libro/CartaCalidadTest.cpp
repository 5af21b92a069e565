#include "HojaMuestra.h"
#include "common/TestSupport.h"

#include "core/selection/EstadoSeleccion.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/DbTypes.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"
#include "platform/xlsx/Workbook.h"
#include "reports/Calendario.h"
#include "reports/CartaCalidad.h"
#include "reports/Certificado.h"
#include "reports/forms/RCarta.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>

#include <QDir>
#include <QFileInfo>

using namespace vt;

namespace {

// --- The counts over rows made in memory ----------------------------------

struct Fila {
    int dia;              // of March 2025
    QVariant diam, lon, acabado;
};

class CuentaEnMemoria : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        car.resize(4);
        const char* codigos[] = {"", "DIAM", "LONG", "ACABADO"};
        const char* tipos[] = {"", "V", "A", "D"};
        for (int i = 1; i <= 3; ++i) {
            car[i].ClaveCar = QString::fromLatin1(codigos[i]);
            car[i].TipoAnalisis = QString::fromLatin1(tipos[i]);
            car[i].LadosLimite = QStringLiteral("B");
            car[i].Criticidad = 3;
        }
        car[2].LadosLimite = QStringLiteral("S");
        // DIAM: 24.95 to 25.05 from 1 March, narrowed to 24.98 to 25.02 from
        // 3 March; control limits 24.99 to 25.01 throughout. LONG: 99 to 101,
        // control limits 99.5 to 100.5.
        hist.reset(3);
        RegEspecificacion nueva, vieja, larga;
        nueva.FechaVigor = vb::DateSerial(2025, 3, 3);
        nueva.InfE = 24.98, nueva.SupE = 25.02, nueva.InfN = 24.99, nueva.SupN = 25.01;
        vieja.FechaVigor = vb::DateSerial(2025, 3, 1);
        vieja.InfE = 24.95, vieja.SupE = 25.05, vieja.InfN = 24.99, vieja.SupN = 25.01;
        larga.FechaVigor = vb::DateSerial(2025, 3, 1);
        larga.InfE = 99, larga.SupE = 101, larga.InfN = 99.5, larga.SupN = 100.5;
        hist.agrega(1, nueva);
        hist.agrega(1, vieja);
        hist.agrega(2, larga);
    }
    db::Recordset filas(const QList<Fila>& f)
    {
        db::Recordset rs;
        rs.AppendField(QStringLiteral("N"), db::adtype::Integer);
        rs.AppendField(QStringLiteral("FECHA"), db::adtype::Date);
        rs.AppendField(QStringLiteral("DIAM"), db::adtype::Double);
        rs.AppendField(QStringLiteral("LONG"), db::adtype::VarWChar, 20);
        rs.AppendField(QStringLiteral("ACABADO"), db::adtype::VarWChar, 20);
        rs.OpenFabricated();
        int n = 0;
        for (const Fila& x : f) {
            rs.AddNew();
            rs.setValue(0, ++n);
            rs.setValue(1, QDateTime(QDate(2025, 3, x.dia), QTime(12, 0)));
            rs.setValue(2, x.diam);
            rs.setValue(3, x.lon);
            rs.setValue(4, x.acabado);
            rs.Update();
        }
        rs.MoveFirst();
        return rs;
    }
    ArregloCaracteristicas car;
    HistEspecificacionesT hist;
};

TEST_F(CuentaEnMemoria, EachValueIsJudgedByTheLimitsInForceAtItsOwnDate)
{
    db::Recordset rs = filas({
        {2, 25.03, "100", "BR"},      // 2 March: the wide limits hold, inside
        {4, 25.03, "98.5", "r12"},    // 4 March: above the narrow upper limit
        {4, 24.97, "101.5", "Rayado"},
        {5, 25.00, "", "OK"},         // an empty text is no measurement
        {5, QVariant(), QVariant(), QVariant()},
        {5, 25.00, "100", "ar"},
    });
    std::vector<CuentaCarta> n;
    CuentaHojaCarta(rs, car, {1, 2, 3}, hist, true, n);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[1].medidas, 5);
    EXPECT_EQ(n[1].rechazos, 2) << "25.03 of 4 March and 24.97; not 25.03 of 2 March";
    EXPECT_EQ(n[2].medidas, 4);
    EXPECT_EQ(n[2].rechazos, 1) << "upper side only: 98.5 below the lower limit is kept";
    EXPECT_EQ(n[3].medidas, 5);
    EXPECT_EQ(n[3].rechazos, 2) << "a text beginning with r or R";

    // The control limits judge both sides, whatever the specification's.
    db::Recordset rs2 = filas({{2, 25.03, "98", "x"}, {4, 25.005, "102", "x"}, {4, 24.985, "100", "x"}});
    std::vector<CuentaCarta> c;
    CuentaHojaCarta(rs2, car, {1, 2}, hist, false, c);
    EXPECT_EQ(c[1].medidas, 3);
    EXPECT_EQ(c[1].rechazos, 2);
    EXPECT_EQ(c[2].rechazos, 2) << "98 and 102, although LONG's specification judges its upper side only";
}

TEST_F(CuentaEnMemoria, ACharacteristicTheRowsLackIsNotCounted)
{
    car.resize(5);
    car[4].ClaveCar = QStringLiteral("PESO");
    car[4].TipoAnalisis = QStringLiteral("V");
    db::Recordset rs = filas({{2, 25.0, "100", "BR"}});
    std::vector<CuentaCarta> n;
    CuentaHojaCarta(rs, car, {1, 4}, hist, true, n);
    EXPECT_EQ(n[1].medidas, 1);
    EXPECT_EQ(n[4].medidas, 0);
}

TEST(CaracteristicasDeLaCarta, KindAndCriticalityChooseThem)
{
    ArregloCaracteristicas car(7);
    const struct {
        const char* clave;
        const char* tipo;
        int criticidad;
    } cs[] = {{"V1", "V", 3}, {"A1", "A", 2}, {"D1", "D", 3}, {"L1", "L", 3}, {"M1", "V", 1}, {"X5", "V", 5}};
    for (int i = 1; i <= 6; ++i) {
        car[i].ClaveCar = QString::fromLatin1(cs[i - 1].clave);
        car[i].TipoAnalisis = QString::fromLatin1(cs[i - 1].tipo);
        car[i].Criticidad = qint16(cs[i - 1].criticidad);
    }
    const QString todas = CamposSeleccion(car, QString());
    EXPECT_EQ(CaracteristicasCarta(car, todas, {false, false, false, true}), (std::vector<int>{1, 3, 6}))
        << "kind L never; criticality 5 counts as critical";
    EXPECT_EQ(CaracteristicasCarta(car, todas, {false, true, true, false}), (std::vector<int>{2, 5}));
    EXPECT_EQ(CaracteristicasCarta(car, QStringLiteral("_V1?_D1?"), {false, true, true, true}), (std::vector<int>{1, 3}));
}

TEST(ClavesDeLaCarta, TheFirstEqualKeyWins)
{
    ClavesCartaT c;
    c.agrega(QStringLiteral("EJE_DIAM_M"), QStringLiteral("10"));
    c.agrega(QStringLiteral("EJE_DIAM_M"), QStringLiteral("99"));
    EXPECT_EQ(c.valor(QStringLiteral("EJE_DIAM_M")), QStringLiteral("10"));
    EXPECT_FALSE(c.valor(QStringLiteral("eje_diam_m")));
    EXPECT_EQ(NombreCartaGuardar(QStringLiteral("  C:\\Morvel\\Cartas\\Carta_250303 ")), QStringLiteral("C:/Morvel/Cartas/Carta_250303.xlsx"));
    EXPECT_EQ(NombreCartaGuardar(QStringLiteral("/x.y/Carta.XLSX")), QStringLiteral("/x.y/Carta.XLSX"));
    EXPECT_EQ(NombreCartaGuardar(QStringLiteral("   ")), QString());
}

// --- Over the sample installation ------------------------------------------

// DIMEN's product EJE-100 runs on TORNO1 and TORNO2; the test writes rows of
// 3 March 2025 into both sheets.
class CartaMuestra : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        otra.Open(CadenaModelo(Carpeta() + QStringLiteral("Tutorial/DIMEN/TORNO2/EJE-100.mdb")));
        otra.Execute(QStringLiteral("DELETE FROM Datos WHERE Fecha >= ? AND Fecha <= ?"),
                     {vb::FromDate(desde - 1), vb::FromDate(hasta + 1)});
        Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
        Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
        Seleccion().SelProductos.asigna({QStringLiteral("EJE-100")});
        o.desde = desde;
        o.hasta = hasta;
        o.niveles = {false, true, true, true};
        o.especificacion = true;
    }
    void TearDown() override
    {
        otra.Close();
        HojaMuestra::TearDown();
    }
    void filas(db::Conexion& c, int n, double valor)
    {
        for (int i = 0; i < n; ++i)
            c.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, DIAM) VALUES (?, 1, 'OPER1', 0, ?)"),
                      {vb::FromDate(desde + (i + 1) / 1440.0), valor});
    }
    QString clave(const ClavesCartaT& c, const QString& k) { return c.valor(k).value_or(QStringLiteral("(none)")); }

    db::Conexion otra;
    OpcionesCarta o;
};

TEST_F(CartaMuestra, TwoMachinesOfAProductAddUpAndWhatIsNotInTheScopeGivesNoKey)
{
    filas(hoja, 10, 25.0);
    filas(otra, 15, 25.0);
    otra.Execute(QStringLiteral("UPDATE Datos SET DIAM = 30 WHERE N IN (SELECT N FROM Datos WHERE Fecha >= ? LIMIT 2)"),
                 {vb::FromDate(desde)});
    ClavesCartaT c;
    HabiliProc(QStringLiteral("RCarta"), o, c);
    EXPECT_EQ(clave(c, QStringLiteral("EJE-100_DIAM_M")), QStringLiteral("25"));
    EXPECT_EQ(clave(c, QStringLiteral("EJE-100_DIAM_R")), QStringLiteral("2"));
    EXPECT_FALSE(c.claves.join(u' ').contains(QStringLiteral("EJE-150"))) << "a product out of the scope";
    EXPECT_EQ(answers.shown().size(), 0);

    // A machine out of the scope is not read.
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1")});
    ClavesCartaT uno;
    HabiliProc(QStringLiteral("RCarta"), o, uno);
    EXPECT_EQ(clave(uno, QStringLiteral("EJE-100_DIAM_M")), QStringLiteral("10"));

}

TEST_F(CartaMuestra, TheExpiryCodeChoosesTheRowsAsYymmddTexts)
{
    for (db::Conexion* c : {&hoja, &otra})
        c->Execute(QStringLiteral("ALTER TABLE Datos ADD COLUMN CADUCI TEXT"));
    filas(hoja, 4, 25.0);
    hoja.Execute(QStringLiteral("UPDATE Datos SET CADUCI = '250303' WHERE Fecha >= ?"), {vb::FromDate(desde)});
    // Rows of another day whose code falls in the period count; rows of
    // the period with a later code do not.
    hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Flags, DIAM, CADUCI) VALUES (?, 1, 'X', 0, 25, '250303')"),
                 {vb::FromDate(dia - 20)});
    filas(otra, 3, 25.0);
    otra.Execute(QStringLiteral("UPDATE Datos SET CADUCI = '250310' WHERE Fecha >= ?"), {vb::FromDate(desde)});
    o.caducidad = true;
    ClavesCartaT c;
    HabiliProc(QStringLiteral("RCarta"), o, c);
    EXPECT_EQ(clave(c, QStringLiteral("EJE-100_DIAM_M")), QStringLiteral("5"));
}

TEST_F(CartaMuestra, TheLetterGetsItsConceptsAndKeysAndIsSavedInTheCartasFolder)
{
    const QString carpeta = CarpetaCliente();
    QDir().mkpath(carpeta);
    xlsx::Workbook w = xlsx::Workbook::create({QStringLiteral("Carta")});
    w.setText(0, 5, 1, QStringLiteral("keep"));
    w.addName({QStringLiteral("VU_Cliente"), -1, QStringLiteral("Carta!$A$1"), false});
    w.addName({QStringLiteral("VU_Otro"), -1, QStringLiteral("Carta!$A$2"), false});
    w.addName({QStringLiteral("EJE_DIAM_M"), -1, QStringLiteral("Carta!$A$3"), false});
    w.addName({QStringLiteral("EJE_DIAM_R"), -1, QStringLiteral("Carta!$A$4:$B$4"), false});
    w.addName({QStringLiteral("NADA"), -1, QStringLiteral("Carta!$A$5"), false});
    w.save(carpeta + QStringLiteral("Carta Morvel.xlsx"));
    {
        db::Conexion trabajo;
        trabajo.Open(Globales().CadenaTrabajo);
        AgregaConceptos(trabajo, QStringLiteral("Carta Morvel.xlsx"), {QStringLiteral("Cliente")});
        trabajo.Execute(QStringLiteral("UPDATE CERTIFI SET [Text] = 'Morvel SA' WHERE Arch = ? AND Conc = 'Cliente'"),
                        {QStringLiteral("Carta Morvel.xlsx")});
    }
    ClavesCartaT c;
    c.agrega(QStringLiteral("EJE_DIAM_M"), QStringLiteral("25"));
    c.agrega(QStringLiteral("EJE_DIAM_R"), QStringLiteral("2"));
    c.agrega(QStringLiteral("EJE_DIAM_M"), QStringLiteral("7"));

    // Cancelled, then emptied: filled but not saved.
    for (const char* respuesta : {"", "   "}) {
        answers.answerInput(QString::fromLatin1(respuesta));
        EXPECT_TRUE(CertiProcExcelCarta(QStringLiteral("RCarta"), QStringLiteral("Carta Morvel.xlsx"), c).isEmpty());
        EXPECT_EQ(answers.last().defaultText, carpeta + QStringLiteral("Cartas/Carta_250304"));
        EXPECT_EQ(answers.last().text, LangText(8, 6));
    }
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("Cartas")));

    answers.answerInput(carpeta + QStringLiteral("Cartas/Carta_250304"));
    const QString hecho = CertiProcExcelCarta(QStringLiteral("RCarta"), QStringLiteral("Carta Morvel.xlsx"), c);
    ASSERT_EQ(hecho, carpeta + QStringLiteral("Cartas/Carta_250304.xlsx")) << "the folder made, the extension added";
    const xlsx::Workbook l = xlsx::Workbook::open(hecho);
    EXPECT_EQ(l.cell(0, 1, 1).text, QStringLiteral("Morvel SA"));
    EXPECT_TRUE(l.cell(0, 2, 1).isEmpty()) << "a concept without its row";
    EXPECT_EQ(l.cell(0, 3, 1).text, QStringLiteral("25")) << "the first equal key";
    EXPECT_EQ(l.cell(0, 4, 2).text, QStringLiteral("2"));
    EXPECT_EQ(l.cell(0, 5, 1).text, QStringLiteral("keep"));
    EXPECT_FALSE(l.isProtected(0)) << "the letter's sheets are not protected";
}

} // namespace

namespace {

TEST_F(CartaMuestra, TheWindowProposesYesterdayAndPrepareWithoutALetterStoresItsChoicesAndSaysSo)
{
    Parametros().ParamGrafica.ColumnasSel = QStringLiteral(" 1-2 ");
    RCarta::Filtro = QStringLiteral("  TURNO = 1 ");
    RCarta w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Carta de Calidad"));
    EXPECT_EQ(w.dtpFecI->dateTime(), QDateTime(QDate(2025, 3, 3), QTime(0, 0, 0)));
    EXPECT_EQ(w.dtpFecF->dateTime(), QDateTime(QDate(2025, 3, 3), QTime(23, 59, 59)));
    EXPECT_EQ(w.Filt->text(), QStringLiteral("TURNO = 1"));
    EXPECT_EQ(w.Colu->text(), QStringLiteral("1-2"));
    EXPECT_TRUE(w.chkNivel[3]->isChecked());
    EXPECT_FALSE(w.chkNivel[1]->isChecked());
    EXPECT_TRUE(w.opLimAmar->isChecked());
    EXPECT_TRUE(w.opFabricacion->isChecked());
    w.dtpFecI->setDateTime(QDateTime(QDate(2025, 2, 1), QTime(6, 0)));
    w.Filt->setText(QStringLiteral(" TURNO = 2 "));
    w.Colu->setText(QStringLiteral("3"));
    answers.answer(ui::Answer::Ok);
    w.Preparar_Click();
    EXPECT_EQ(answers.last().text, QStringLiteral("¡Seleccione antes un archivo de la carpeta Morvel!"));
    EXPECT_EQ(answers.last().icon, ui::Icon::None);
    EXPECT_EQ(Parametros().ParamGrafica.FechaDesde, vb::DateSerial(2025, 2, 1) + 0.25);
    EXPECT_EQ(RCarta::Filtro, QStringLiteral("TURNO = 2"));
    EXPECT_EQ(Parametros().ParamGrafica.ColumnasSel, QStringLiteral("3"));
    EXPECT_TRUE(w.ArchivoCarta.isEmpty());
    RCarta::Filtro.clear();
}

} // namespace
