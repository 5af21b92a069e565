#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Dates.h"
#include "reports/ConsultaHojaAmbito.h"
#include "reports/ReporteBitacora.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// One characteristic with two history rows: from day 1 spec 10..30 and
// control 15..25, from day 100 spec 10..40 and control 15..35.
struct Caso {
    const char* tipo;
    const char* etapa;
    const char* lados;
    QVariant valor;
    double fecha;
    char bandera;
};

HistEspecificacionesT Historia()
{
    HistEspecificacionesT h;
    h.reset(1);
    RegEspecificacion nuevo;
    nuevo.FechaVigor = 100;
    nuevo.InfE = 10, nuevo.MedE = 25, nuevo.SupE = 40;
    nuevo.InfN = 15, nuevo.MedN = 25, nuevo.SupN = 35;
    h.agrega(1, nuevo);
    RegEspecificacion viejo;
    viejo.FechaVigor = 1;
    viejo.InfE = 10, viejo.MedE = 20, viejo.SupE = 30;
    viejo.InfN = 15, viejo.MedN = 20, viejo.SupN = 25;
    h.agrega(1, viejo);
    return h;
}

} // namespace

TEST(BitacoraBanderas, AValueIsFlaggedByItsKindStageAndSidesAtItsOwnDate)
{
    Globales().reset();
    const HistEspecificacionesT h = Historia();
    const Caso casos[] = {
        // limits are strict: a value on one is not flagged
        {"V", "H", "B", 10.0, 50, ' '},
        {"V", "H", "B", 30.0, 50, ' '},
        {"V", "C", "B", 15.0, 50, ' '},
        {"V", "C", "B", 25.0, 50, ' '},
        // out of control but inside the specification
        {"V", "C", "B", 10.0, 50, '*'},
        {"V", "C", "B", 9.99, 50, '!'},
        {"V", "C", "B", 30.01, 50, '!'},
        {"V", "C", "B", 14.9, 50, '*'},
        {"V", "C", "B", 25.1, 50, '*'},
        // the limits in force at the row's date
        {"V", "C", "B", 35.0, 50, '!'},
        {"V", "C", "B", 35.0, 150, ' '},
        {"V", "C", "B", 35.5, 150, '*'},
        // stage H: the control limits do not count
        {"V", "H", "B", 14.0, 50, ' '},
        {"V", "H", "B", 31.0, 50, '!'},
        // one side only
        {"A", "H", "S", 5.0, 50, ' '},
        {"A", "H", "S", 31.0, 50, '!'},
        {"V", "H", "I", 31.0, 50, ' '},
        {"V", "H", "I", 9.0, 50, '!'},
        {"V", "C", "N", 100.0, 50, '*'},
        {"V", "H", "N", 100.0, 50, ' '},
        // kind D: a text beginning with R, any case, is rejected
        {"D", "C", "B", QStringLiteral("r12"), 50, '!'},
        {"D", "C", "B", QStringLiteral("Rayado"), 50, '!'},
        {"D", "C", "B", QStringLiteral("Bien"), 50, ' '},
        // kind L is never flagged, a Null never
        {"L", "C", "B", QStringLiteral("Rojo"), 50, ' '},
        {"L", "C", "B", 100.0, 50, ' '},
        {"V", "C", "B", QVariant(), 50, ' '},
    };
    for (const Caso& c : casos) {
        RegCaracteristica car;
        car.TipoAnalisis = QString::fromLatin1(c.tipo);
        car.Etapa = QString::fromLatin1(c.etapa);
        car.LadosLimite = QString::fromLatin1(c.lados);
        EXPECT_EQ(BanderaBitacora(car, h, 1, c.valor, c.fecha), QChar::fromLatin1(c.bandera))
            << c.tipo << c.etapa << c.lados << ' ' << c.valor.toString().toStdString() << " at " << c.fecha;
    }
}

TEST(BitacoraBanderas, TheOptionsListARowWhenAnyTickedOneHolds)
{
    const IncluyeBitacora soloBitacora{true, false, false, false}, malos{false, true, false, false};
    const IncluyeBitacora buenosYMalos{false, true, true, false}, faltantes{false, false, false, true};
    const struct {
        IncluyeBitacora inc;
        MarcasRenglon m;
        bool lista;
    } casos[] = {
        {soloBitacora, {true, false, false}, true},
        {soloBitacora, {false, true, true}, false},
        {malos, {false, true, false}, true},
        {malos, {true, false, false}, false},
        // options 2 and 3 together list every row, one whose values are all Null too
        {buenosYMalos, {false, true, false}, true},
        {buenosYMalos, {false, false, false}, true},
        {buenosYMalos, {false, false, true}, true},
        {faltantes, {false, false, true}, true},
        {faltantes, {true, true, false}, false},
        {IncluyeBitacora{false, false, false, false}, {true, true, true}, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ListaRenglon(c.inc, c.m), c.lista) << c.m.bitacora << c.m.marcado << c.m.faltante;
}

TEST(BitacoraBanderas, AValueCellShowsItsFormatItsMarkAndItsClassEscaped)
{
    RegCaracteristica v;
    v.TipoAnalisis = QStringLiteral("V");
    v.FormatoValor = FormatoValorDe(2);
    RegCaracteristica d;
    d.TipoAnalisis = QStringLiteral("D");
    const struct {
        const RegCaracteristica& car;
        QVariant valor;
        QChar bandera;
        const char* celda;
    } casos[] = {
        {v, 1.5, u' ', "<td>1.50</td>"},
        {v, 1.5, u'!', "<td class=rojo>1.50!</td>"},
        {v, 24.996, u'*', "<td class=amarillo>25.00*</td>"},
        {v, QVariant(), u' ', "<td></td>"},
        {d, QStringLiteral("r<1>"), u'!', "<td class=rojo>r&lt;1&gt;!</td>"},
        {d, QStringLiteral(" bien "), u' ', "<td>bien</td>"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SacaCampo(c.valor, c.car, c.bandera), QString::fromUtf8(c.celda));
    EXPECT_EQ(SacaTotal(QStringLiteral("a&b")), QStringLiteral("<td>a&amp;b</td>"));
}

// The sheet query on a real sheet: the period's ends are date-times, the
// filter is checked and bound.
TEST(ConsultaHoja, BothEndsAreDateTimesAndTheFilterIsBoundOrRefused)
{
    Globales().reset();
    Globales().TipoBD = QStringLiteral("[JET4]");
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("P.mdb"));
    db::Conexion::CreateJetDatabase(ruta);
    db::Conexion con;
    con.Open(ConnStr(ruta));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, Fecha DATETIME, Turno TEXT(10), Operador "
                               "TEXT(8), Bitacora MEMO, Flags LONG, DIAM DOUBLE)"));
    const double dia = vb::DateSerial(2026, 3, 5);
    const struct {
        double fecha;
        double diam;
    } filas[] = {{dia - 1 + 23.5 / 24, 1}, {dia + 8.0 / 24, 2}, {dia + 12.0 / 24, 3}, {dia + (23 * 60 + 59) / 1440.0, 4},
                 {dia + 1 + 1.0 / 1440, 5}};
    for (const auto& f : filas)
        con.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, DIAM) VALUES (?, 'T1', ?)"),
                    {vb::FromDate(f.fecha), f.diam});
    ArregloCaracteristicas car(2);
    car[1].ClaveCar = QStringLiteral("DIAM");
    car[1].TipoAnalisis = QStringLiteral("V");
    car[0].ColumnasSelect = ColumnasReservadas + QStringLiteral(",DIAM");
    const auto diams = [&](const ConsultaHojaT& q) {
        QList<double> out;
        db::Recordset rs;
        rs.Open(q.sql, con, db::CursorType::Static, db::LockType::ReadOnly, q.params);
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.value(6).toDouble();
        return out;
    };
    // from 8:00 to the last second of the day: the row a minute before midnight is in
    ConsultaHojaT q = ConsultaHojaAmbito(car, QStringLiteral("Datos"), dia + 8.0 / 24, dia + 86399.0 / 86400, QString(),
                                         Globales().TipoBD);
    ASSERT_TRUE(q.ok()) << q.error.toStdString();
    EXPECT_EQ(diams(q), (QList<double>{2, 3, 4}));
    // an hour's period within the day
    q = ConsultaHojaAmbito(car, QStringLiteral("Datos"), dia + 11.0 / 24, dia + 12.5 / 24, QString(), Globales().TipoBD);
    EXPECT_EQ(diams(q), (QList<double>{3}));
    // the filter's value is bound, not pasted
    q = ConsultaHojaAmbito(car, QStringLiteral("Datos"), dia, dia + 2, QStringLiteral("DIAM >= 3"), Globales().TipoBD);
    ASSERT_TRUE(q.ok());
    EXPECT_FALSE(q.sql.contains(QLatin1Char('3')));
    EXPECT_EQ(diams(q), (QList<double>{3, 4, 5}));
    for (const char* malo : {"DIAM > 1; DROP TABLE Datos", "NOEXISTE = 1", "DIAM > (Select 1)"}) {
        q = ConsultaHojaAmbito(car, QStringLiteral("Datos"), dia, dia + 2, QString::fromUtf8(malo), Globales().TipoBD);
        EXPECT_FALSE(q.ok()) << malo;
        EXPECT_FALSE(q.error.isEmpty()) << malo;
    }
    con.Close();
    Globales().reset();
}

// With several formats the criticality levels choose: only critical ticked
// leaves levels 1 and 2 out; no level ticked (an unattended run's start)
// lists every characteristic.
TEST(ReportesAmbito, SeveralFormatsChooseTheCharacteristicsByTheTickedLevels)
{
    ArregloCaracteristicas car(4);
    for (int i = 1; i <= 3; ++i) {
        car[i].ClaveCar = QStringLiteral("C%1").arg(i);
        car[i].Criticidad = qint16(i);
    }
    ContextoReporte c;
    c.formatos = {QStringLiteral("F1"), QStringLiteral("F2")};
    const struct {
        std::array<bool, 4> niveles;
        QList<int> listadas;
    } casos[] = {{{false, false, false, true}, {3}},
                 {{false, true, false, true}, {1, 3}},
                 {{false, false, false, false}, {1, 2, 3}}};
    for (const auto& k : casos) {
        c.niveles = k.niveles;
        EXPECT_EQ(CaracteristicasListadas(c, car), k.listadas);
    }
}
