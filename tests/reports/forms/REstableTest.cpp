#include "HojaMuestra.h"
#include "common/TestSupport.h"
#include "core/kinds/ConexionBD.h"
#include "reports/Estabilidad.h"
#include "reports/forms/REstable.h"
#include "reports/forms/RHabilid.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QRandomGenerator>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace vt;

namespace {

// The stability report on the sample's sheet: DIAM and LONG are "V" with
// subgroups of 5 and both limits, RUGOS "V" single values with the upper
// limit only, ACABADO a list ("L").
class REstableForm : public test::HojaMuestra {
protected:
    void valores(double fecha, const QVariant& diam, const QVariant& longitud, const QVariant& rugos,
                 const QVariant& nota = QVariant())
    {
        hoja.Execute(QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags, DIAM, LONG, RUGOS, "
                                    "ACABADO) VALUES (?, 1, 'OPER1', ?, 0, ?, ?, ?, 'BR')"),
                     {vb::FromDate(fecha), nota, diam, longitud, rugos});
    }
    test::HtmlLeido prepara(const QString& minimo)
    {
        REstable w;
        Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
        w.show();
        QCoreApplication::processEvents();
        w.txtMinimo->setText(minimo);
        QTest::mouseClick(w.bPreparar, Qt::LeftButton);
        if (w.adjuntar.isEmpty())
            return {};
        return test::LeeHtml(w.adjuntar);
    }
    // The first cells of the statistics table's rows.
    static QStringList columna1(const test::HtmlLeido& h)
    {
        QStringList out;
        for (const test::FilaLeida& f : h.tablas.value(2))
            out << f.textos().value(0);
        return out;
    }
};

} // namespace

TEST_F(REstableForm, TheTablesOfTheSheetCountTheValuesTakenUnderTheMinimum)
{
    // Ten rows: DIAM re-analysed in the third (left out, the row's LONG
    // counts), RUGOS in one row only, ACABADO never reported.
    for (int i = 0; i < 10; ++i)
        valores(desde + (i + 1) / 1440.0, i == 2 ? QVariant(99.0) : QVariant(25.0 + 0.002 * (i % 3)),
                100.0 + 0.01 * (i % 4), i == 0 ? QVariant(0.9) : QVariant(),
                i == 2 ? QVariant(QStringLiteral("@DIAM <RA> repetida")) : QVariant());
    const test::HtmlLeido h = prepara(QStringLiteral("2"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_TRUE(h.textos().contains(QStringLiteral("Mínimo de valores por característica: 2")));
    ASSERT_EQ(h.tablas.size(), 3);
    EXPECT_EQ(h.tablas[0].value(0).textos(), QStringList{QStringLiteral("DIMEN Dimensiones")});
    EXPECT_EQ(h.tablas[1].value(0).textos(), (QStringList{QStringLiteral("EJE-100  Eje de 100 mm"), QString(),
                                                          QStringLiteral("TORNO1  Torno CNC 1")}));
    const QList<test::FilaLeida>& t = h.tablas[2];
    // the title row, then DIAM and LONG with six rows each (their stored
    // control limits disagree with the process); RUGOS has one value
    EXPECT_EQ(columna1(h), (QStringList{QString(), QStringLiteral("DIAM"), {}, {}, {}, {}, {}, QStringLiteral("LONG"),
                                        {}, {}, {}, {}, {}}));
    ASSERT_EQ(t.size(), 13);
    EXPECT_EQ(t[0].textos().value(1), QStringLiteral("Descripción     "));  // 16 characters, blanks kept
    EXPECT_EQ(t[0].textos().size(), 15);
    EXPECT_EQ(t[1].textos().value(2), QStringLiteral("9"));    // DIAM without the re-analysed value
    EXPECT_EQ(t[7].textos().value(2), QStringLiteral("10"));   // LONG with it
    EXPECT_EQ(t[1].textos().value(9), QStringLiteral("0.00 %"));  // 99 is not among them
    EXPECT_EQ(t[1].textos().value(11), QStringLiteral("0.00 %"));
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(t[r].clase, QStringLiteral("alt"));
    for (int r = 7; r <= 12; ++r)
        EXPECT_EQ(t[r].clase, QString());
    EXPECT_TRUE(abiertos.value(0).contains(QStringLiteral("_Reports/ReportedeEstabilidad/")));
}

// The minimum as typed: "0" and an empty box give every chosen
// characteristic its rows, even one without values; a minimum no
// characteristic reaches leaves the statistics table its title row.
TEST_F(REstableForm, TheMinimumDecidesWhichCharacteristicsGetRows)
{
    for (int i = 0; i < 5; ++i)
        valores(desde + (i + 1) / 1440.0, 25.0, QVariant(), QVariant());
    const struct {
        const char* minimo;
        QStringList caracteristicas;
    } casos[] = {{"2", {QStringLiteral("DIAM")}},
                 {"0", {QStringLiteral("DIAM"), QStringLiteral("LONG"), QStringLiteral("RUGOS")}},
                 {"", {QStringLiteral("DIAM"), QStringLiteral("LONG"), QStringLiteral("RUGOS")}},
                 {"1000", {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.minimo);
        const test::HtmlLeido h = prepara(QLatin1String(c.minimo));
        ASSERT_TRUE(h.ok);
        ASSERT_EQ(h.tablas.size(), 3);
        QStringList escritas = columna1(h);
        escritas.removeAll(QString());
        EXPECT_EQ(escritas, c.caracteristicas);
        if (c.caracteristicas.size() == 3) {
            // no value: counted 0, the shares 0.00 %, within 100.00 %
            const QStringList lon = h.tablas[2].value(int(columna1(h).indexOf(QStringLiteral("LONG")))).textos();
            EXPECT_EQ(lon.value(2), QStringLiteral("0"));
            EXPECT_EQ(lon.mid(9, 3), (QStringList{QStringLiteral("0.00 %"), QStringLiteral("100.00 %"),
                                                  QStringLiteral("0.00 %")}));
        }
    }
}

// Only rows of characteristics not chosen: the machine gets no table.
TEST_F(REstableForm, AMachineWithValuesOnlyInColumnsNotChosenGetsNoTable)
{
    for (int i = 0; i < 5; ++i)
        valores(desde + (i + 1) / 1440.0, QVariant(), QVariant(), QVariant());
    const test::HtmlLeido h = prepara(QStringLiteral("0"));
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.tablas.size(), 1);  // the format's head table alone
}

// Of a scope of two machines and two products only the sheet with rows in
// the period gets tables: TORNO2's sheet of EJE-100 is gone, TORNO1's of
// EJE-150 has rows only before the period.
TEST_F(REstableForm, AMachineWithoutItsSheetOrWithoutRowsInThePeriodGetsNoTable)
{
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1"), QStringLiteral("TORNO2")});
    Seleccion().SelProductos.asigna({QStringLiteral("EJE-100"), QStringLiteral("EJE-150")});
    ASSERT_TRUE(QFile::remove(Carpeta() + QStringLiteral("Tutorial/DIMEN/TORNO2/EJE-100.mdb")));
    for (int i = 0; i < 5; ++i)
        valores(desde + (i + 1) / 1440.0, 25.0, 100.0, QVariant());
    const test::HtmlLeido h = prepara(QStringLiteral("2"));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    ASSERT_EQ(h.tablas.size(), 3);
    EXPECT_EQ(h.tablas[1].value(0).textos(), (QStringList{QStringLiteral("EJE-100  Eje de 100 mm"), QString(),
                                                          QStringLiteral("TORNO1  Torno CNC 1")}));
}

// The report killed at any moment of a run, over and over: every report in
// its folder is whole, at most the killed run's part lies beside them, and
// the next whole run leaves nothing but reports.
TEST_F(REstableForm, AReportKilledAtAnyMomentLeavesOnlyWholeReports)
{
    for (int i = 0; i < 300; ++i)
        valores(desde + (i + 1) / 2880.0, 25.0 + 0.002 * (i % 7), 100.0 + 0.01 * (i % 5), 0.8 + 0.01 * (i % 11));
    Seleccion().SelFormatos.asigna({QStringLiteral("DIMEN")});
    Seleccion().SelMaquinas.asigna({QStringLiteral("TORNO1")});
    Seleccion().SelProductos.asigna({QStringLiteral("EJE-100")});
    const QString titulo = QStringLiteral("Reporte de Estabilidad");
    const ContextoReporte c = ContextoPrograma(QStringLiteral("REstable"), titulo, titulo, QString(), FuenteReporte());
    const ResultadoReporte referencia = StableProc(c, QStringLiteral("2"));
    ASSERT_TRUE(referencia.escrito);
    const auto celdas = [](const QString& ruta) {
        QList<QList<QStringList>> t;
        for (const QList<test::FilaLeida>& tabla : test::LeeHtml(ruta).tablas) {
            QList<QStringList> filas;
            for (const test::FilaLeida& f : tabla)
                filas << f.textos();
            t << filas;
        }
        return t;
    };
    const QList<QList<QStringList>> esperadas = celdas(referencia.ruta);
    ASSERT_EQ(esperadas.size(), 3);
    const QDir carpeta = QFileInfo(referencia.ruta).absoluteDir();
    // The child opens its own connections: none crosses the fork.
    EstadoGlobal& g = Globales();
    g.ConConfig.Close();
    hoja.Close();
    QRandomGenerator azar(70);
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        test::RunKilledAfter(
            [&] {
                if (!OpenDBOK(g.CadenaConfig, g.ConConfig, true))
                    return;
                for (;;)
                    StableProc(c, QStringLiteral("2"));
            },
            5000 + qint64(azar.bounded(300000)));
        int partes = 0;
        for (const QString& f : carpeta.entryList(QDir::Files | QDir::Hidden)) {
            SCOPED_TRACE(f.toStdString());
            if (f.startsWith(QStringLiteral(".ReportedeEstabilidad_")) && f.endsWith(QStringLiteral(".part"))) {
                ++partes;
                continue;
            }
            EXPECT_TRUE(f.startsWith(QStringLiteral("ReportedeEstabilidad_")) && f.endsWith(QStringLiteral(".htm")));
            EXPECT_EQ(celdas(carpeta.filePath(f)), esperadas);
        }
        EXPECT_LE(partes, 1);
    }
    ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
    ASSERT_TRUE(StableProc(c, QStringLiteral("2")).escrito);
    for (const QString& f : carpeta.entryList(QDir::Files | QDir::Hidden)) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(f.startsWith(QStringLiteral("ReportedeEstabilidad_")) && f.endsWith(QStringLiteral(".htm")));
    }
}

// The two report windows of a fixed size stand on white, their controls
// in bold Tahoma 8.25 down to the buttons inside the frames, without
// minimise or maximise buttons.
TEST_F(REstableForm, TheStabilityAndCapabilityWindowsAreWhiteWithBoldTahoma)
{
    const std::pair<const char*, std::function<std::unique_ptr<MarcoReporte>()>> ventanas[] = {
        {"REstable", [] { return std::make_unique<REstable>(); }},
        {"RHabilid", [] { return std::make_unique<RHabilid>(); }}};
    for (const auto& [nombre, crea] : ventanas) {
        SCOPED_TRACE(nombre);
        const std::unique_ptr<MarcoReporte> w = crea();
        w->show();
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        ASSERT_FALSE(img.isNull());
        for (const QPoint p : {QPoint(2, 2), QPoint(img.width() - 3, img.height() - 3), QPoint(2, img.height() / 2)})
            EXPECT_EQ(img.pixelColor(p), QColor(Qt::white)) << p.x() << ',' << p.y();
        for (const QWidget* c : {static_cast<QWidget*>(w->bFormato), static_cast<QWidget*>(w->Frame2),
                                 static_cast<QWidget*>(w->bPreparar)}) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(c->font().bold());
            EXPECT_EQ(c->font().family(), QStringLiteral("Tahoma"));
            EXPECT_DOUBLE_EQ(c->font().pointSizeF(), 8.25);
        }
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}
