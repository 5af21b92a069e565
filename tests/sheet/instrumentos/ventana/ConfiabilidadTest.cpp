// Eight instruments streaming at once into the sample plant's sheet: each
// of eight pseudo-terminal pairs gets a thousand numbered frames from a
// writer process of its own, as fast as the line takes them, and every
// frame must become exactly one stored value in the column its port routes
// it to.

#include "core/kinds/CamposHoja.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/grid/GridModel.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/instrumentos/OchoColumnas.h"
#include "sheet/instrumentos/ParPty.h"

#include <QAction>
#include <QFile>
#include <QProcess>

#include <memory>
#include <set>
#include <vector>

using namespace vt;

namespace {

constexpr int kTramas = 1000;

class Confiabilidad : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        for (int p = 0; p < 8; ++p) {
            pares.push_back(std::make_unique<test::ParPty>());
            ASSERT_TRUE(pares.back()->ok());
        }
        w->ConectaInstrumentos();
        puertos = w->PuertosReales();
        puertos->RutaDispositivo = [this](int p) { return pares[std::size_t(p - 1)]->a; };
        w->EsperaAlarma = 0;
        w->EsperaCorreo = 0;
        chain();
        test::DimenConOchoColumnas();
        // The sheet gets the format's new columns when it opens.
        ui.answer(ui::Answer::Ok);
        open();
        ASSERT_TRUE(w->Table2->isVisible());
        ASSERT_GT(w->Table2->columnCount(), CampoCaracteristica(8));
        w->items.value(QStringLiteral("MSerial"))->setChecked(true);
        test::OchoColumnasPorPuerto();
    }
    std::vector<std::unique_ptr<test::ParPty>> pares;
    PuertosInstrumento* puertos = nullptr;
};

TEST_F(Confiabilidad, EightPortsOfAThousandFramesEachAreStoredOnceEachInTheirColumns)
{
    db::Recordset& rs = w->Data2.Recordset();
    const qint64 antes = rs.RecordCount();
    for (int p = 1; p <= 8; ++p)
        ASSERT_TRUE(puertos->ComAbre(p, Globales().Caracteristicas[p]));
    w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), CampoCaracteristica(1));
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (int p = 1; p <= 8; ++p) {
        const QString archivo = dir.filePath(QStringLiteral("tramas%1").arg(p));
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 1; k <= kTramas; ++k)
            f.write(test::TramaNumerada(p, k));
        f.close();
        escritores.push_back(std::make_unique<QProcess>());
        escritores.back()->start(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), archivo, pares[std::size_t(p - 1)]->b});
    }
    ASSERT_TRUE(test::Espera([&] { return rs.RecordCount() >= antes + 8 * kTramas; }, 600000))
        << rs.RecordCount() - antes << " values stored";
    for (auto& e : escritores) {
        e->waitForFinished(5000);
        EXPECT_EQ(e->state(), QProcess::NotRunning);
        EXPECT_EQ(e->exitCode(), 0);
    }
    test::Espera([] { return false; }, 300);
    ASSERT_EQ(rs.RecordCount(), antes + 8 * kTramas) << "no frame stored twice or split in two";
    // Each new row holds one value, in the column of the port that sent it.
    std::vector<std::set<int>> recibidos(9);
    for (qint64 fila = antes + 1; fila <= antes + 8 * kTramas; ++fila) {
        int llenas = 0;
        for (int c = 1; c <= 8; ++c) {
            const QVariant v = rs.valueAt(fila, CampoCaracteristica(c));
            if (v.isNull())
                continue;
            ++llenas;
            const int n = int(v.toDouble());
            ASSERT_EQ(n / 10000, c) << "row " << fila << ": a value of another port";
            ASSERT_TRUE(recibidos[std::size_t(c)].insert(n % 10000).second) << "value " << n << " stored twice";
        }
        ASSERT_EQ(llenas, 1) << "row " << fila;
    }
    for (int c = 1; c <= 8; ++c) {
        ASSERT_EQ(recibidos[std::size_t(c)].size(), std::size_t(kTramas)) << "column " << c;
        EXPECT_EQ(*recibidos[std::size_t(c)].begin(), 1);
        EXPECT_EQ(*recibidos[std::size_t(c)].rbegin(), kTramas);
    }
    EXPECT_EQ(ui.messages().size(), 1) << "no box but the opening's";
}

} // namespace
