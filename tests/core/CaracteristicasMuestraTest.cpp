#include "core/formats/Caracteristicas.h"
#include "core/Globales.h"

#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vt {
namespace {

const QString kMksample = QStringLiteral(VT_BINARY_DIR "/bin/mksample");

// The sample plant written into `dir` by the sample builder and its
// configuration database opened as the program's; what failed, or empty.
QString AbreMuestra(const QTemporaryDir& dir)
{
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTRANO_SAMPLE_PASSWORD"), QStringLiteral("Muestra-2024"));
    p.setProcessEnvironment(env);
    p.start(kMksample, {dir.path()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("mksample failed: ") + QString::fromLocal8Bit(p.readAllStandardError());  // Qt form: the builder's own message
    EstadoGlobal& g = Globales();
    g.reset();
    g.ConConfig.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dir.path()
                     + QStringLiteral("/Tutorial/Veltrano.MDB;"));
    return {};
}

// The format DIMEN of the sample plant, for shaft EJE-100 on lathe TORNO1,
// which has a diameter set-up of its own; the other columns come from the
// rows of every machine.
TEST(CaracteristicasMuestra, FormatOfTheSamplePlantGivesWhatItsRowsSay)
{
    if (!QFileInfo::exists(kMksample))
        GTEST_SKIP() << "mksample is not built";
    QTemporaryDir dir;
    const QString fallo = AbreMuestra(dir);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    EstadoGlobal& g = Globales();
    ui::TestUi ui;
    const QString maq = QStringLiteral("TORNO1"), pro = QStringLiteral("EJE-100");
    LeeColumnasFormato(QStringLiteral("DIMEN"), g.Caracteristicas);
    LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, maq, pro, false);
    EXPECT_TRUE(CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, pro, maq).isEmpty());
    ASSERT_EQ(g.NumCaracteristicas, 4);
    EXPECT_EQ(g.Caracteristicas[0].ColumnasSelect,
              QStringLiteral("N,Fecha,Turno,Operador,Bitacora,Flags,[DIAM],[LONG],[RUGOS],[ACABADO]"));

    // Column by column against the set-up row its scope names.
    for (int i = 1; i <= g.NumCaracteristicas; ++i) {
        const RegCaracteristica& r = g.Caracteristicas[i];
        SCOPED_TRACE(r.ClaveCar.toStdString());
        ASSERT_EQ(r.Alcance.size(), 2);
        db::Recordset cxp = g.ConConfig.OpenRecordset(
            QStringLiteral("Select * from CXP where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?"), db::CursorType::Static,
            db::LockType::ReadOnly,
            {r.Alcance[0] == QLatin1Char('*') ? QStringLiteral("***") : maq,
             r.Alcance[1] == QLatin1Char('*') ? QStringLiteral("***") : pro, r.ClaveCar});
        ASSERT_FALSE(cxp.Eof());
        EXPECT_EQ(r.Decimales, cxp.value(QStringLiteral("CXPDECIM")).toInt());
        EXPECT_EQ(r.TipoAnalisis, cxp.value(QStringLiteral("CXPANALI")).toString());
        EXPECT_EQ(r.LadosLimite, cxp.value(QStringLiteral("CXPLIMIT")).toString());
        EXPECT_EQ(r.TamSubgrupo, std::max(1, cxp.value(QStringLiteral("CXPTSUBG")).toInt()));
        EXPECT_EQ(r.ListaValores, vb::Trim(cxp.value(QStringLiteral("CXPCATAL")).toString()));
        EXPECT_EQ(r.FormatoValor, FormatoValorDe(r.Decimales));
    }
    const RegCaracteristica& diam = g.Caracteristicas[1];
    EXPECT_EQ(diam.Alcance, QStringLiteral("MP"));
    EXPECT_DOUBLE_EQ(diam.EspInf, 24.96); // the lathe's newest history row
    EXPECT_DOUBLE_EQ(diam.EspSup, 25.04);
    EXPECT_EQ(diam.AnchoColumna, 9);
    const RegCaracteristica& longitud = g.Caracteristicas[2];
    EXPECT_EQ(longitud.Alcance, QStringLiteral("*P"));
    EXPECT_DOUBLE_EQ(longitud.EspInf, 99.8);
    EXPECT_DOUBLE_EQ(longitud.EspSup, 100.2);
    // Roughness has no history: its set-up row's limits stand.
    const RegCaracteristica& rugos = g.Caracteristicas[3];
    EXPECT_DOUBLE_EQ(rugos.EspSup, 1.6);
    EXPECT_DOUBLE_EQ(rugos.EspNom, 0.8);
    const RegCaracteristica& acabado = g.Caracteristicas[4];
    EXPECT_EQ(acabado.TipoAnalisis, QStringLiteral("L"));
    EXPECT_EQ(acabado.AnchoColumna, 14);
    g.ConConfig.Close();
    g.reset();
}

// A run over a product's sheets reads its set-up and history rows for all
// its machines at once: each machine's records and histories are those it
// reads alone, the lathe with a diameter set-up and history of its own,
// the others with the rows of every machine, and a machine without a row
// of any kind with the defaults.
TEST(CaracteristicasMuestra, RowsReadAheadForSeveralMachinesGiveEachWhatItReadsAlone)
{
    if (!QFileInfo::exists(kMksample))
        GTEST_SKIP() << "mksample is not built";
    QTemporaryDir dir;
    const QString fallo = AbreMuestra(dir);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    EstadoGlobal& g = Globales();
    ui::TestUi ui;
    const QString pro = QStringLiteral("EJE-100");
    const QStringList maquinas{QStringLiteral("TORNO1"), QStringLiteral("torno2 "), QStringLiteral("SIN-FILAS")};
    ArregloCaracteristicas formato;
    LeeColumnasFormato(QStringLiteral("DIMEN"), formato);
    const std::optional<FilasHistoria> historia = LeeFilasHistoria(formato, maquinas, pro);
    const std::optional<FilasPuesta> puesta = LeeFilasPuesta(formato, maquinas, pro);
    ASSERT_TRUE(historia && puesta);
    const double fechas[] = {vb::DateSerial(1901, 1, 1), vb::DateSerial(2024, 6, 1), vb::DateSerial(2030, 1, 1)};
    for (const QString& m : maquinas) {
        SCOPED_TRACE(m.toStdString());
        ArregloCaracteristicas solo = formato, juntos = formato;
        HistEspecificacionesT hSolo, hJuntos;
        EXPECT_EQ(LeeTablaSpecs(solo, hSolo, m, pro, false), LeeTablaSpecs(juntos, hJuntos, m, pro, false, &*historia));
        EXPECT_EQ(CargaCaracteristicas(solo, hSolo, pro, m), CargaCaracteristicas(juntos, hJuntos, pro, m, &*puesta));
        for (int i = 1; i < int(formato.size()); ++i) {
            SCOPED_TRACE(formato[i].ClaveCar.toStdString());
            EXPECT_EQ(juntos[i].Alcance, solo[i].Alcance);
            EXPECT_EQ(juntos[i].TipoAnalisis, solo[i].TipoAnalisis);
            EXPECT_EQ(juntos[i].LadosLimite, solo[i].LadosLimite);
            EXPECT_EQ(juntos[i].TamSubgrupo, solo[i].TamSubgrupo);
            EXPECT_EQ(juntos[i].Decimales, solo[i].Decimales);
            EXPECT_EQ(juntos[i].EspInf, solo[i].EspInf);
            EXPECT_EQ(juntos[i].EspSup, solo[i].EspSup);
            EXPECT_EQ(hJuntos.usadas(i), hSolo.usadas(i));
            for (double f : fechas) {
                EXPECT_EQ(LInfEspEnFecha(hJuntos, i, f), LInfEspEnFecha(hSolo, i, f));
                EXPECT_EQ(LSupEspEnFecha(hJuntos, i, f), LSupEspEnFecha(hSolo, i, f));
            }
        }
        if (m == QLatin1String("TORNO1"))
            EXPECT_EQ(juntos[1].Alcance, QStringLiteral("MP"));
        else
            EXPECT_EQ(juntos[1].Alcance.left(1), QStringLiteral("*"));
    }
    g.ConConfig.Close();
    g.reset();
}

} // namespace
} // namespace vt
