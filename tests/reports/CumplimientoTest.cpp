#include "core/TablasEstadisticasFixture.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Dates.h"
#include "reports/Cumplimiento.h"

#include <QTemporaryDir>

#include <cmath>

using namespace vt;
using namespace vt::cumplimiento;

namespace {

constexpr double kD2de5 = 2.326;   // d2 for subgroups of 5 (ASTM table)

RegEspecificacion Fila(double desde, double li, double nom, double ls)
{
    RegEspecificacion r;
    r.FechaVigor = desde;
    r.InfE = li, r.MedE = nom, r.SupE = ls;
    return r;
}

RegCaracteristica Car(const char* clave, const char* tipo, const char* lados, int tamano, int intervalo, int nivel = 0)
{
    RegCaracteristica c;
    c.ClaveCar = QLatin1String(clave);
    c.TipoAnalisis = QLatin1String(tipo);
    c.LadosLimite = QLatin1String(lados);
    c.TamSubgrupo = qint16(tamano);
    c.IntervaloMuestra = qint16(intervalo);
    c.Criticidad = qint16(nivel);
    return c;
}

// One sheet of a period of exactly one day (3 March 2025), its rows
// written by each test, over five characteristics:
//   C1  V, sides B, subgroups of 5 every 60 min; 10..20 until noon, 12..18 after
//   C2  V, sides S, single values every 30 min; 0..8
//   C3  D, sides B, single values every 60 min
//   C4  V, sides N (none of B, I, S)
//   C5  V, sides B, no value ever
class Cumplimiento : public test::StatTables {
protected:
    void SetUp() override
    {
        StatTables::SetUp();
        Globales().TipoBD = tipobd::Jet;
        ruta = carpeta.filePath(QStringLiteral("hoja.mdb"));
        db::Conexion::CreateJetDatabase(ruta);
        con.Open(ConnStr(ruta));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, FECHA DATETIME, TURNO SHORT, OPERADOR TEXT(20), "
                                   "BITACORA MEMO, FLAGS SHORT, C1 DOUBLE, C2 DOUBLE, C3 TEXT(10), C4 DOUBLE, C5 DOUBLE)"));
        h.formato = QStringLiteral("F1");
        h.maquina = QStringLiteral("M1");
        h.producto = QStringLiteral("P1");
        h.caracteristicas = {RegCaracteristica(), Car("C1", "V", "B", 5, 60), Car("C2", "V", "S", 1, 30),
                             Car("C3", "D", "B", 1, 60), Car("C4", "V", "N", 1, 60), Car("C5", "V", "B", 1, 60)};
        h.hist.reset(5);
        h.hist.agrega(1, Fila(dia + 0.5, 12, 15, 18));
        h.hist.agrega(1, Fila(dia - 60, 10, 15, 20));
        h.hist.agrega(2, Fila(dia - 60, 0, 4, 8));
        h.hist.agrega(3, Fila(dia - 60, 0, 0.5, 1));
        h.hist.agrega(4, Fila(dia - 60, 0, 5, 10));
        h.hist.agrega(5, Fila(dia - 60, 0, 5, 10));
    }
    void TearDown() override
    {
        con.Close();
        StatTables::TearDown();
    }
    void fila(double horas, const QVariant& c1, const QVariant& c2, const QVariant& c3, const QString& bitacora,
              const QVariant& c4 = QVariant())
    {
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, C1, C2, C3, C4) "
                                   "VALUES (?, 1, 'OP', ?, 0, ?, ?, ?, ?)"),
                    {vb::FromDate(dia + horas / 24), bitacora.isEmpty() ? QVariant() : QVariant(bitacora), c1, c2, c3, c4});
    }
    // The rows of table C the sheet gives.
    QList<FilaC> juzga(const PeticionCumplimiento& p)
    {
        db::Recordset rs = con.OpenRecordset(
            QStringLiteral("Select FECHA, BITACORA, C1, C2, C3, C4, C5 from Datos order by FECHA, N"),
            db::CursorType::Static, db::LockType::ReadOnly);
        const QList<int> lista{1, 2, 3, 4, 5};
        const QList<CuentaCaracteristica> cuentas = CuentaHoja(rs, h.caracteristicas, h.hist, lista);
        rs.Close();
        return JuzgaHoja(p, h, lista, cuentas, 1.0);
    }
    // The rows the suite's tests share: downtime noted for the whole row
    // and for C1 alone, values out of the limits of their own date with and
    // without a note, a re-analysed value, and a value 19 that the limits
    // in force after noon would have judged out.
    void filasComunes()
    {
        fila(1, 19, 5, QStringLiteral("ok"), QStringLiteral("TM=2 cambio de herramienta"), 3);
        fila(2, 11, 5, QStringLiteral("rayado"), QStringLiteral("@C1 TM=1.5 ajuste"));
        fila(13, 19, QVariant(), QVariant(), QStringLiteral("@C1 fuera de tolerancia"));
        fila(14, 11, QVariant(), QVariant(), QString());
        fila(15, 50, QVariant(), QVariant(), QStringLiteral("@C1 <RA>"));
        fila(16, 15, QVariant(), QVariant(), QString());
    }
    static const FilaC* busca(const QList<FilaC>& filas, const char* car)
    {
        for (const FilaC& f : filas)
            if (f.caracteristica == QLatin1String(car))
                return &f;
        return nullptr;
    }

    const double dia = vb::DateSerial(2025, 3, 3);
    QTemporaryDir carpeta;
    QString ruta;
    db::Conexion con;
    HojaAmbito h;
};

} // namespace

TEST(CumplimientoParo, TheHoursOfDowntimeALogBookGivesAColumn)
{
    const struct {
        const char* bitacora;
        const char* columna;
        double horas;
    } casos[] = {
        {"TM=2", "C1", 2},                      // the row's general text: every column
        {"TM=2", "C2", 2},
        {"parada TM=2.5 h", "C1", 2.5},
        {"@C1 TM=1.5", "C1", 1.5},              // the column's own note
        {"@C1 TM=1.5", "C2", 0},                // a "TM=" after a note is that note's
        {"@C2 nota @C1 TM=3", "C1", 3},
        {"@C11 TM=4", "C1", 0},                 // C1 is not C11
        {"TM=1 @C1 TM=0.5", "C1", 0.5},         // the column's own note first
        {"TM=1 @C1 TM=0.5", "C2", 1},
        {"sin paro", "C1", 0},
        {"", "C1", 0},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(HorasParo(QLatin1String(c.bitacora), QLatin1String(c.columna)), c.horas)
            << c.bitacora << " / " << c.columna;
}

TEST(CumplimientoNiveles, KindsVADAndTheTickedLevelsAreCounted)
{
    const ArregloCaracteristicas car{RegCaracteristica(),       Car("A", "V", "B", 1, 1, 1), Car("B", "A", "B", 1, 1, 2),
                                     Car("C", "D", "B", 1, 1, 3), Car("D", "L", "B", 1, 1, 3), Car("E", "V", "B", 1, 1, 0)};
    EXPECT_EQ(CaracteristicasContadas(car, {false, true, true, true}), (QList<int>{1, 2, 3, 5}));
    // Clearing the critical box leaves out every characteristic of level 3.
    EXPECT_EQ(CaracteristicasContadas(car, {false, true, true, false}), (QList<int>{1, 2, 5}));
}

// Each value judged by the limits of its row's date; Cp and Cpk by those of
// the last value's date; downtime; values marked "<RA>" nowhere.
TEST_F(Cumplimiento, ASheetGivesItsRowsWorkedByHand)
{
    filasComunes();
    PeticionCumplimiento p;
    const QList<FilaC> filas = juzga(p);
    // C4 has sides of none of the three kinds and C5 no value: no row.
    ASSERT_EQ(filas.size(), 3);

    const FilaC* c1 = busca(filas, "C1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->maquina, QStringLiteral("M1"));
    EXPECT_EQ(c1->proceso, QStringLiteral("P1"));
    EXPECT_EQ(c1->formato, QStringLiteral("F1"));
    // 24 h less 2 h of the row and 1.5 h of its own, one value of 5 an hour
    EXPECT_DOUBLE_EQ(c1->nPlan, (24 - 3.5) * 60 / 60 * 5);
    EXPECT_EQ(c1->nReal, 5);      // 19, 11, 19, 11, 15: the 50 re-analysed is not counted
    EXPECT_EQ(c1->nFuera, 2);     // 19 and 11 after noon; before it the same values were in
    EXPECT_EQ(c1->nBitacora, 1);
    // one subgroup of range 8, mean 15, limits 12..18 of the last value's date
    const double sigma = 8 / kD2de5;
    ASSERT_TRUE(c1->cp);
    EXPECT_NEAR(*c1->cp, 6 / (6 * sigma), 1e-3);
    EXPECT_NEAR(c1->cpk, 3 / sigma / 3, 1e-3);

    // Sides S: no Cp; equal values: sigma 0 gives Cpk 0, inside the window.
    const FilaC* c2 = busca(filas, "C2");
    ASSERT_TRUE(c2);
    EXPECT_FALSE(c2->cp);
    EXPECT_EQ(c2->cpk, 0);
    EXPECT_DOUBLE_EQ(c2->nPlan, (24 - 2) * 60 / 30.0);
    EXPECT_EQ(c2->nReal, 2);
    EXPECT_EQ(c2->nFuera, 0);

    // Kind D: a value beginning with "r" is out; its row's note is C1's.
    const FilaC* c3 = busca(filas, "C3");
    ASSERT_TRUE(c3);
    EXPECT_EQ(c3->nFuera, 1);
    EXPECT_EQ(c3->nBitacora, 0);
    ASSERT_TRUE(c3->cp);
    EXPECT_EQ(*c3->cp, 0);
    EXPECT_EQ(c3->cpk, 0);
}

TEST_F(Cumplimiento, TheMinimumTheCpkWindowAndTheSigmaKindChooseTheRows)
{
    filasComunes();
    {
        // A minimum of 0 writes also the characteristic without values.
        PeticionCumplimiento p;
        p.minimo = 0;
        const QList<FilaC> filas = juzga(p);
        const FilaC* c5 = busca(filas, "C5");
        ASSERT_TRUE(c5);
        EXPECT_EQ(c5->nReal, 0);
        EXPECT_DOUBLE_EQ(c5->nPlan, 24);
        EXPECT_EQ(c5->cpk, 0);
        EXPECT_EQ(c5->cp, std::optional<double>(0));
    }
    {
        // Three values are too few for C2 (2) and C3 (2).
        PeticionCumplimiento p;
        p.minimo = 3;
        const QList<FilaC> filas = juzga(p);
        ASSERT_EQ(filas.size(), 1);
        EXPECT_EQ(filas[0].caracteristica, QStringLiteral("C1"));
    }
    {
        // A window above the sheet's Cpk values leaves nothing.
        PeticionCumplimiento p;
        p.cpkMinimo = 0.5;
        EXPECT_TRUE(juzga(p).isEmpty());
    }
    {
        // The overall sigma: deviations 4, -4, 4, -4, 0 give sigma 4.
        PeticionCumplimiento p;
        p.cCpk = QStringLiteral("PP");
        const QList<FilaC> filas = juzga(p);
        const FilaC* c1 = busca(filas, "C1");
        ASSERT_TRUE(c1);
        EXPECT_NEAR(*c1->cp, 6.0 / 24, 1e-12);
        EXPECT_NEAR(c1->cpk, 3.0 / 4 / 3, 1e-12);
    }
}

TEST_F(Cumplimiento, ASheetWithoutValuesGivesNoRowAndDowntimeThatFillsThePeriodPlansNothing)
{
    PeticionCumplimiento p;
    p.minimo = 0;
    EXPECT_TRUE(juzga(p).isEmpty());
    fila(2, 15, QVariant(), QVariant(), QStringLiteral("TM=30"));
    fila(3, 15, QVariant(), QVariant(), QString());
    const auto filas = juzga(p);
    const FilaC* c1 = busca(filas, "C1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->nPlan, 0);
}

TEST_F(Cumplimiento, TheOverallSigmaKeepsItsDigitsFarFromZero)
{
    // Readings about 1e6 with a spread of 1: taken about zero the sums
    // would cancel the spread's digits.
    for (int i = 0; i < 5; ++i)
        fila(1 + i, 1e6 + 15 + (i % 2 ? 1 : -1), QVariant(), QVariant(), QString());
    h.hist.reset(5);
    h.hist.agrega(1, Fila(dia - 60, 1e6 + 10, 1e6 + 15, 1e6 + 20));
    PeticionCumplimiento p;
    p.cCpk = QStringLiteral("PP");
    const QList<FilaC> filas = juzga(p);
    const FilaC* c1 = busca(filas, "C1");
    ASSERT_TRUE(c1);
    // 14, 16, 14, 16, 14 over 1e6: mean 14.8, sigma sqrt(4.8 / 4)
    EXPECT_NEAR(*c1->cp, 10 / (6 * std::sqrt(1.2)), 1e-9);
}
