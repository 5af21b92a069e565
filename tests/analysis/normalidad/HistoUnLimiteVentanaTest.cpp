// The histogram window on a characteristic with one specification limit,
// offscreen: the lines drawn, the one-sided panel and its layouts.

#include "VentanasFixture.h"

#include "analysis/forms/Histo.h"

namespace vt::test {
namespace {

class HistoUnLimiteVentana : public VentanasNormalidad {
protected:
    // The search report's rows (DIAM at position 1) of a characteristic
    // with one limit, as the histogram tests open it.
    void filas(const std::vector<double>& values, const char* lados, double lsl, double nominal, double usl)
    {
        RegCaracteristica& r = hoja(values, 1);
        r.LadosLimite = QLatin1String(lados);
        r.EspInf = lsl;
        r.EspNom = nominal;
        r.EspSup = usl;
        Seleccion().CaracteristicasBusqueda = Globales().Caracteristicas;
        con.Open(Globales().CadenaDatos);
        Seleccion().RsAnalisis = con.OpenRecordset(QStringLiteral("SELECT N, DIAM FROM Datos ORDER BY N"));
    }
    Histo* abre()
    {
        auto* h = new Histo;
        h->ColAbs = 1;
        h->DataProcType = QStringLiteral("DialBuscG");
        h->resize(800, 600);
        h->show();
        h->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(h));
        QApplication::processEvents();
        h->Imagen()->setRecording(true);
        h->Dibuja(Motivo::DobleClic);
        return h;
    }
    void TearDown() override
    {
        Seleccion().RsAnalisis = db::Recordset();
        con.Close();
        VentanasNormalidad::TearDown();
    }
    db::Conexion con;
};

const std::vector<double> kValores = {5, 8, 8.5, 9, 9.5, 10.5, 11, 8, 7.5, 9, 8.8, 9.2};

TEST_F(HistoUnLimiteVentana, UpperLimitDrawsItsLineAndTheNominalOnly)
{
    filas(kValores, "S", 0, 8, 10);
    Histo* h = abre();
    ASSERT_TRUE(h->Dibujable) << answers.messages().join(u'|').toStdString();
    EXPECT_TRUE(h->UnLimite);
    EXPECT_DOUBLE_EQ(h->Estadisticas.lower, 6);
    EXPECT_DOUBLE_EQ(h->Estadisticas.T, 4);
    const QStringList t = textos(h);
    EXPECT_TRUE(t.contains(QStringLiteral("USL")));
    EXPECT_TRUE(t.contains(QStringLiteral("Nominal")));
    EXPECT_FALSE(t.contains(QStringLiteral("LSL"))) << "no line at the mirrored limit";
    EXPECT_FALSE(t.contains(QStringLiteral("LSL:")));
    // Two values above 10 of twelve; 5, below the mirrored 6, is not beyond.
    EXPECT_TRUE(t.contains(QStringLiteral("16.67 %"))) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("166667")));
    EXPECT_TRUE(t.join(u'|').contains(QStringLiteral("Actual capability (Ppk = Z/3)|") +
                                      TextoIndice(h->EstadisticasUno.indice, true)))
        << t.join(u'|').toStdString();
}

TEST_F(HistoUnLimiteVentana, LowerLimitOfAnInverseKind)
{
    Parametros().ParamGrafica.CCpk = QStringLiteral("1/PP");
    filas(kValores, "I", 7, 9, 0);
    Histo* h = abre();
    ASSERT_TRUE(h->Dibujable);
    EXPECT_DOUBLE_EQ(h->Estadisticas.upper, 11);
    const QString t = textos(h).join(u'|');
    EXPECT_TRUE(t.contains(QStringLiteral("|LSL|"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("|USL|"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("(Prk = 3/Z)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Z LSL:"))) << t.toStdString();
}

TEST_F(HistoUnLimiteVentana, PicturesOfBothLayouts)
{
    // With VT_SNAPSHOT_DIR set the pictures are kept for a person to look at.
    std::vector<double> v;
    for (int i = 0; i < 200; ++i) v.push_back(8.6 + 0.01 * ((i * 37) % 100));
    for (bool monitor : {false, true}) {
        derechos(monitor ? QStringLiteral("11111111111111") : QStringLiteral("11111111011111"));
        filas(v, "S", 0, 8, 10);
        Histo* h = abre();
        h->resize(960, 720);
        h->Dibuja(Motivo::Opciones);
        ASSERT_TRUE(h->Dibujable);
        Snapshot(h, monitor ? QStringLiteral("histo-unlimite-monitor") : QStringLiteral("histo-unlimite-full"));
        h->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Seleccion().RsAnalisis = db::Recordset();
        con.Close();
    }
}

} // namespace
} // namespace vt::test

namespace vt::test {
namespace {

TEST_F(HistoUnLimiteVentana, TheStudyTakesTheToleranceInForceAtThePeriodsEnd)
{
    // The characteristic's present tolerance (0, 8, 10) came in after the
    // period: its end (day 99999) is judged by the one before, 6, 8, 12.
    RegistraHisto();
    for (const char* lados : {"B", "S"}) {
        SCOPED_TRACE(lados);
        RegCaracteristica& r = hoja(kValores, 1);
        r.LadosLimite = QLatin1String(lados);
        r.EspInf = 0, r.EspNom = 8, r.EspSup = 10;
        HistEspecificacionesT& h = Globales().HistEspecificaciones;
        RegEspecificacion nueva, vieja;
        nueva.FechaVigor = 100500, nueva.InfE = 0, nueva.MedE = 8, nueva.SupE = 10;
        vieja.FechaVigor = 1, vieja.InfE = 6, vieja.MedE = 8, vieja.SupE = 12;
        h.agrega(1, nueva);
        h.agrega(1, vieja);
        Histo* v = muestra<Histo>(14, 1);
        v->Dibuja(Motivo::DobleClic);
        ASSERT_TRUE(v->Dibujable) << answers.messages().join(u'|').toStdString();
        // Both sides: 12 - 6; the upper one alone mirrored about the nominal: 2 (12 - 8).
        EXPECT_DOUBLE_EQ(v->Estadisticas.T, std::string(lados) == "B" ? 6 : 8);
        delete v;
    }
}

} // namespace
} // namespace vt::test
