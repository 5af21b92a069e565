// The alarm messages composed from a chart's rows and a point's alarm
// words, for every control-chart window's variant.

#include "charts/AlarmaGrafica.h"
#include "charts/Reglas.h"
#include "core/Globales.h"
#include "platform/vb/Dates.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    QString t = s;
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n\n"));
    t.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    *os << '"' << t.toStdString() << '"';
}

namespace vt {
namespace {

const QString CrLf = QStringLiteral("\r\n");

class AlarmaGraficaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Globales().IdiomaActual = 2;
        // Values 10, 12, (empty), 11, 15, 9, 13, 14, 10, 12: row 3 empty; row 4 carries a note.
        const double v[] = {10, 12, 0, 11, 15, 9, 13, 14, 10, 12};
        for (int i = 0; i < 10; ++i)
            filas.agrega(i + 1, vb::ToDate(QDateTime(QDate(2026, 12, 1), QTime(8, i))),
                         i == 2 ? std::nullopt : std::optional<double>(v[i]),
                         i == 3 ? QStringLiteral("@DIAM (rebaba)") : QString(), 2, QStringLiteral("ana"));
        e.filas = &filas;
        e.columna = QStringLiteral("DIAM");
        e.descripcion = QStringLiteral("Diametro");
        e.cpMinimo = 1.33;
        e.usl = 15.5;
        e.lsl = 8.25;
        for (size_t i = 0; i < e.reglasN.size(); ++i) {
            e.reglasN[i] = qint16(i);
            e.reglasM[i] = qint16(100 + i);
        }
        e.texto = [](int item, int seccion) {
            return QStringLiteral("T") + QString::number(item) + QLatin1Char('/') + QString::number(seccion);  // Qt form: test labels
        };
    }
    QString renglon(int n, const QString& valor) const
    {
        return RenglonAlarma(filas, filas.posicion(n), e.columna, valor);
    }
    FilasCarta filas;
    EntradaAlarma e;
};

TEST_F(AlarmaGraficaTest, RecordLineCarriesTheRowAndItsNote)
{
    const QString r = renglon(4, QStringLiteral("11"));
    EXPECT_TRUE(r.startsWith(QStringLiteral("      4\t01-")));
    EXPECT_TRUE(r.contains(QStringLiteral("2026  08:03:00\t     2\tana\t\t11\r\n")));
    EXPECT_TRUE(r.endsWith(QStringLiteral("\t(rebaba)\r\n"))) << r.toStdString();
}

TEST_F(AlarmaGraficaTest, IndividualsWithoutAlarmsAndTheMovingRangeLine)
{
    e.n = 1;
    e.punto = 1;
    MensajeAlarma m = ComponeAlarma(e);
    const QString cabeza = QStringLiteral("DIAM Diametro\r\nT28/27\r\n\r\n");
    EXPECT_EQ(m.Mensaje, cabeza + renglon(1, QStringLiteral("10")) + CrLf);
    EXPECT_EQ(m.Alarma, QString());
    EXPECT_EQ(m.grupo, 0);
    EXPECT_EQ(m.nReg, 1);
    EXPECT_EQ(m.Titulo, QStringLiteral("T32/27 1"));

    // Point 3 is row 4 (row 3 is empty); its previous reading is row 2's.
    e.punto = 3;
    m = ComponeAlarma(e);
    EXPECT_EQ(m.Mensaje, cabeza + renglon(4, QStringLiteral("11")) + CrLf + CrLf
                             + QStringLiteral("T43/27 = abs( 11.0 - 12.0 ) = 1.0\r\n"));
    EXPECT_EQ(m.nReg, 4);
    // Other windows list the row without the moving range.
    e.ventana = VentanaAlarma::Group;
    EXPECT_EQ(ComponeAlarma(e).Mensaje, cabeza + renglon(4, QStringLiteral("11")) + CrLf);
    // Past the data: no current row.
    e.punto = 10;
    EXPECT_EQ(ComponeAlarma(e).error, 3021);
}

TEST_F(AlarmaGraficaTest, SubgroupStatisticsAndRuleLines)
{
    e.n = 4;
    e.xr = true;
    e.punto = 2;  // values 5 to 8: rows 6 to 9 (9, 13, 14, 10)
    e.palabras = {BanderasAlarma::SobreLimite | BanderasAlarma::ZonaExterior, 0, 0};
    MensajeAlarma m = ComponeAlarma(e);
    EXPECT_EQ(m.Mensaje, QStringLiteral("DIAM Diametro\r\nT28/27\r\n\r\n") + renglon(6, QStringLiteral("9"))
                             + renglon(7, QStringLiteral("13")) + renglon(8, QStringLiteral("14"))
                             + renglon(9, QStringLiteral("10")) + CrLf + QStringLiteral("T29/27 11.5\r\n")
                             + QStringLiteral("T30/27 5.0\r\n") + QStringLiteral("T31/27 2.3804761\r\n"));
    EXPECT_EQ(m.nReg, 9);
    // Rules 1 and 2 have fixed sizes, 1 of 1 and 2 of 3, whatever the
    // settings hold at their places (a sample stored 7 of 7 for rule 1).
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n T1/27\r\n  1 T3/45 1 T4/45\r\n  2 T3/45 3 T5/45\r\n"));
    // Rule 1 with rule 2: the limits' notice, not the one of rule 2.
    EXPECT_EQ(m.grupo, 1);

    // Point 1 starts at the selection's first row: rows 1, 2, 4, 5.
    e.punto = 1;
    e.palabras = {0, BanderasAlarma::TendenciaSube, 0};
    e.nominal = true;
    m = ComponeAlarma(e);
    EXPECT_TRUE(m.Mensaje.contains(renglon(1, QStringLiteral("10")) + renglon(2, QStringLiteral("12"))
                                   + renglon(4, QStringLiteral("11"))));
    EXPECT_EQ(m.nReg, 5);
    // The other rules take N and M of their group (4 for the ranges) at group x 13 + rule.
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n T4/27\r\n  55 T3/45 155 T6/45\r\n"));
    EXPECT_EQ(m.grupo, 2);
    // The X-S chart's second panel has its own titles.
    e.xr = false;
    EXPECT_TRUE(ComponeAlarma(e).Alarma.contains(QStringLiteral(" T6/27\r\n")));
    e.nominal = false;
    EXPECT_TRUE(ComponeAlarma(e).Alarma.contains(QStringLiteral(" T5/27\r\n")));
}

TEST_F(AlarmaGraficaTest, CapabilityAloneAndTheSpecificationLines)
{
    e.n = 1;
    e.punto = 2;
    e.palabras = {BanderasAlarma::CapacidadBaja, 0, 0};
    MensajeAlarma m = ComponeAlarma(e);
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n T7/27\r\n  T22/45 (1.33)\r\n"));
    EXPECT_EQ(m.grupo, 0);
    e.palabras = {BanderasAlarma::SobreEspecificacion | BanderasAlarma::BajoEspecificacion, 0, 0};
    m = ComponeAlarma(e);
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n T7/27\r\n  T23/45 (15.5)\r\n  T24/45 (8.25)\r\n"));
    EXPECT_EQ(m.grupo, 1);
    // The other windows write the limits after a colon and no blank before the title.
    e.ventana = VentanaAlarma::EWMA;
    m = ComponeAlarma(e);
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\nT7/57\r\n  T23/45: 15.5\r\n  T24/45: 8.25\r\n"));
    EXPECT_TRUE(m.Mensaje.startsWith(QStringLiteral("DIAM Diametro\r\nT28/57\r\n")));
    EXPECT_EQ(m.Titulo, QStringLiteral("T32/57 2"));
}

TEST_F(AlarmaGraficaTest, ReactionGroupsOfEveryWindow)
{
    using A = std::array<qint32, 3>;
    EXPECT_EQ(GrupoReaccion(A{0, 1, 0}, 2), 1);
    EXPECT_EQ(GrupoReaccion(A{0, BanderasAlarma::SobreEspecificacion, 0}, 2), 0);  // spec bits count on panel 1 only
    EXPECT_EQ(GrupoReaccion(A{0x1000, 0x8, 0}, 2), 2);
    EXPECT_EQ(GrupoReaccion(A{0x4, 0, 0}, 2), 3);
    EXPECT_EQ(GrupoReaccion(A{0x4, 0, 0}, 1, true), 0);
    EXPECT_EQ(GrupoReaccion(A{0, 0, 0x2}, 2), 0);
    EXPECT_EQ(GrupoReaccion(A{0, 0, 0x2}, 3), 1);  // the three-way chart's third panel
    EXPECT_EQ(GrupoReaccion(A{0x4000, 0, 0}, 2), 0);
    const int codigos[] = {0, 2, 3, 1, 1};
    for (int c = 0; c <= 4; ++c)
        EXPECT_EQ(GrupoReaccionCodigo(c), codigos[c]) << c;
    RegCaracteristica r;
    r.DocAviso1 = QStringLiteral(" ");
    r.DocAviso3 = QStringLiteral(" AV3 ");
    // An empty notice of the group leaves nothing, whatever the others hold.
    EXPECT_EQ(AvisoDeGrupo(r, 1), QString());
    EXPECT_EQ(AvisoDeGrupo(r, 3), QStringLiteral("AV3"));
    EXPECT_EQ(AvisoDeGrupo(r, 0), QString());
}

TEST_F(AlarmaGraficaTest, ThreeWayAndPreControlVariants)
{
    e.ventana = VentanaAlarma::Gr3D;
    e.n = 2;
    e.punto = 1;
    e.palabras = {0, 0, 0x1000};
    MensajeAlarma m = ComponeAlarma(e);
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\nT8/27\r\n  45 T3/45 145 T9/45\r\n"));
    EXPECT_EQ(m.grupo, 3);

    // Pre-control: point 2 is the pair from the third value (rows 4 and 5).
    e.ventana = VentanaAlarma::ArcoIris;
    e.punto = 2;
    e.palabras = {3, 0, 0};
    m = ComponeAlarma(e);
    EXPECT_TRUE(m.Mensaje.endsWith(renglon(4, QStringLiteral("11")) + renglon(5, QStringLiteral("15")) + CrLf
                                   + QStringLiteral("T29/27 13.0\r\nT30/27 4.0\r\nT31/27 2.8284271\r\n")));
    EXPECT_EQ(m.nReg, 5);
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n  T12/52\r\n"));
    EXPECT_EQ(m.grupo, 1);
}

TEST_F(AlarmaGraficaTest, PeriodGroupsOfTheMinimumMaximumAndAttributeCharts)
{
    // Periods: rows 1-4 "A", 5-7 "B", 8-10 "C"; row 3 (empty) carries no key change.
    e.periodos = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("A"),
                  QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("C"),
                  QStringLiteral("C"), QStringLiteral("C")};
    e.ventana = VentanaAlarma::MinMax;
    e.punto = 2;
    MensajeAlarma m = ComponeAlarma(e);
    EXPECT_EQ(m.Mensaje, QStringLiteral("DIAM Diametro\r\nT17/40\r\n\r\n") + renglon(5, QStringLiteral("15"))
                             + renglon(6, QStringLiteral("9")) + renglon(7, QStringLiteral("13")) + CrLf
                             + QStringLiteral("T10/27 15.0\r\nT11/27 12.3333333\r\nT12/27 9.0\r\n"));
    EXPECT_EQ(m.nReg, 5);
    EXPECT_EQ(m.Alarma, QString());

    // Attributes, kind "A", proportion: defects / sample sizes as a number and a percentage.
    e.ventana = VentanaAlarma::GrAtr;
    e.clase = QStringLiteral("A");
    e.tipGra = QStringLiteral("ATP");
    e.columnaTamano = QStringLiteral("TAM");
    e.tamanoNominal = 100;
    e.usl = 5;
    e.crudos.assign(10, QVariant());
    e.tamanos.assign(10, QVariant(50));
    e.crudos[4] = 2, e.crudos[5] = QStringLiteral("x"), e.crudos[6] = 3;
    e.palabras = {BanderasAlarma::SobreEspecificacion, 0, 0};
    m = ComponeAlarma(e);
    EXPECT_TRUE(m.Mensaje.startsWith(QStringLiteral("DIAM Diametro\r\nT17/40\tTAM\r\n\r\n")));
    // The value that is no number is listed but counts nothing, and no error text is added.
    EXPECT_TRUE(m.Mensaje.contains(QStringLiteral("\t\tx\t50\r\n")));
    EXPECT_TRUE(m.Mensaje.contains(QStringLiteral("T3/34: 5.0 / 150.0 =  0.033333 =  3.3333%\r\n"))) << m.Mensaje.toStdString();
    EXPECT_TRUE(m.Mensaje.contains(QStringLiteral("T24/40: 5.0 / 100.0 =  0.05 =  5.0%\r\n")));
    EXPECT_EQ(m.Alarma, QStringLiteral("<RGB(191,0,0)>T18/12:\r\n  T23/45 (5.0 %)\r\n"));
    EXPECT_EQ(m.grupo, 1);

    // Kind "D": one item a row, a value starting with "R" one defect.
    e.clase = QStringLiteral("D");
    e.crudos[4] = QStringLiteral("R1"), e.crudos[5] = QStringLiteral("ok"), e.crudos[6] = QStringLiteral("r");
    m = ComponeAlarma(e);
    EXPECT_TRUE(m.Mensaje.contains(QStringLiteral("T3/34: 2 / 3 =  0.666667 =  66.6667%\r\n"))) << m.Mensaje.toStdString();
    EXPECT_TRUE(m.Mensaje.contains(QStringLiteral("T24/40: 5.0%\r\n")));
}

} // namespace
} // namespace vt
