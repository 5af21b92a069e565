#pragma once

// The Morvel customer's installation: the sample plant's catalog (a copy)
// with the customer's part added by the sample builder, its calendar
// ROL.TXT of 2006, 2015, 2016 (53 weeks) and two weeks of 2017, and empty
// sheets TONELAJE/TONELAJE/TONELAJE, CALIDAD/L1/PAN-A, CALIDAD/L2/PAN-A,
// CALIDAD/L1/PAN-B and CALIDAD/L2/PAN-C that each test fills.

#include "common/InstalacionMuestra.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "core/config/ParamGrafica.h"
#include "platform/db/Conexion.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "sheet/HojasMuestra.h"
#include "tools/mksample/SamplePlant.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QTemporaryDir>

namespace vt::test {

inline QDateTime En(int y, int m, int d, int h = 10, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// The lines of a customer text report, each checked to end in CR LF.
inline QStringList LeeReporte(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.endsWith("\r\n"));
    EXPECT_EQ(b.count("\r\n"), b.count('\n'));
    QStringList l = cp1252::decode(b).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

class InstalacionMorvel : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        EstadoGlobal& g = Globales();
        const auto columna = [](const char* n, const char* tipo, int ancho) {
            ColumnaMuestra c;
            c.nombre = QLatin1String(n);
            c.tipo = QLatin1String(tipo);
            c.ancho = ancho;
            return c;
        };
        const auto v = [&](const char* n) { return columna(n, "V", 9); };
        const auto t = [&](const char* n) { return columna(n, "L", 14); };
        QList<HojaMuestra> hojas{{QStringLiteral("TONELAJE"), QStringLiteral("TONELAJE"), QStringLiteral("TONELAJE"),
                                  {v("TFAMA"), v("TFAMB")}}};
        for (const auto& [m, p] : {std::pair{"L1", "PAN-A"}, {"L2", "PAN-A"}, {"L1", "PAN-B"}, {"L2", "PAN-C"}})
            hojas << HojaMuestra{QStringLiteral("CALIDAD"), QLatin1String(m), QLatin1String(p),
                                 {v("PESO"), v("HUMED"), t("SELLO"), v("PIEZAS"), v("NOTAS"), t("CODIGO"), t("CADUCI")}};
        ASSERT_EQ(CreaHojasMuestra(g.RutaApp, dir.path(), QString(), 0, hojas), QString());
        UsaCopiaCatalogo(dir.path());
        ASSERT_EQ(sample::AddMorvel(dir.filePath(QStringLiteral("Veltrano.MDB"))), QString());
        g.CarpetaJet = g.CarpetaHojas = dir.path() + u'/';
        ASSERT_TRUE(OpenDBOK(g.CadenaConfig, g.ConConfig, true));
        AnchosCampos();
        ASSERT_TRUE(GPConfLee());
        g.IdiomaActual = 1;
        g.FormatoActual = QStringLiteral("CALIDAD");
        g.MaquinaActual = QStringLiteral("L1");
        g.ProductoActual = QStringLiteral("PAN-A");
        Parametros().ParamGrafica.NIdi = 1;
        QDir().mkpath(dir.filePath(QStringLiteral("Morvel")));
        escribe(QStringLiteral("Morvel/ROL.TXT"), sample::RolMorvel({2006, 2015, 2016, 2017}, 2));
        Globales().MensaBox = [this](const QString& texto, ui::Icon, double s) {
            avisos << QPair<QString, double>(texto, s);
        };
    }
    void TearDown() override
    {
        Globales().ConConfig.Close();
        InstalacionMuestra::TearDown();
    }
    void escribe(const QString& nombre, const QStringList& lineas)
    {
        QFile f(dir.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1252::encode(lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // A row of the tonnage sheet.
    void tonelaje(const QDateTime& fecha, const QVariant& a, const QVariant& b)
    {
        fila(QStringLiteral("TONELAJE/TONELAJE/TONELAJE"), fecha, QVariant(),
             {{QStringLiteral("TFAMA"), a}, {QStringLiteral("TFAMB"), b}});
    }
    // A row of a quality sheet (machine/product), its columns by name.
    void calidad(const QString& hoja, const QDateTime& fecha, const QVariant& nota,
                 const QList<QPair<QString, QVariant>>& valores)
    {
        fila(QStringLiteral("CALIDAD/") + hoja, fecha, nota, valores);
    }
    void fila(const QString& hoja, const QDateTime& fecha, const QVariant& nota,
              const QList<QPair<QString, QVariant>>& valores)
    {
        db::Conexion con;
        con.Open(CadenaModelo(files::resolve(dir.filePath(hoja + QStringLiteral(".mdb")))));
        QString sql = QStringLiteral("INSERT INTO Datos (Fecha, Turno, Operador, Bitacora, Flags");
        QString marcas = QStringLiteral("?, 1, 'OPER1', ?, 0");
        QVariantList p{fecha, nota};
        for (const auto& [c, x] : valores) {
            sql += QStringLiteral(", ") + c;
            marcas += QStringLiteral(", ?");
            p << x;
        }
        con.Execute(sql + QStringLiteral(") VALUES (") + marcas + u')', p);
        con.Close();
    }

    QTemporaryDir dir;
    QList<QPair<QString, double>> avisos;
};

} // namespace vt::test
