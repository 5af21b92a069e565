/*
 * Creates the sample plant's sheets with 300 rows each and checks that the data is believable and
 * repeatable. Each row is read back and measured against the column definitions from
 * HojasPlantaMuestra: dates, shifts, values, and the flag that marks a row out of specification. A
 * second run in another folder must then give the same rows for one of the sheets.
 */
#include "sheet/HojasMuestra.h"

#include "sheet/Captura.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Every row of a sheet as text, for comparing two runs.
QStringList volcado(const QString& ruta, const QString& clave)
{
    // Ordered by FECHA and then N, so two dumps can be compared line by line. Null and empty
    // values both become empty text here.
    db::Conexion c;
    c.Open(CadenaModelo(ruta, clave));
    db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"));
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fila;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fila << rs.value(i).toString();
        out << fila.join(u'|');
    }
    return out;
}

TEST(HojasMuestra, SheetsOfTheSamplePlantWithPlausibleRowsTheSameEveryRun)
{
    QTemporaryDir dir;
    const QString clave = QStringLiteral("muestra#1");
    ASSERT_TRUE(CreaMDBBasica(dir.filePath(QStringLiteral("MDBBASICA.MDB"))).isEmpty());
    Globales().reset();
    // A marker set beforehand: the call works on the same global state, so finding this name again
    // and TipoBD still empty shows that it was restored.
    Globales().NombreEmpresa = QStringLiteral("kept");
    ASSERT_EQ(CreaHojasMuestra(dir.path(), dir.filePath(QStringLiteral("Tutorial")), clave, 300), QString());
    EXPECT_EQ(Globales().NombreEmpresa, QStringLiteral("kept")) << "the program state is given back";
    EXPECT_TRUE(Globales().TipoBD.isEmpty());

    const QList<HojaMuestra> hojas = HojasPlantaMuestra();
    ASSERT_EQ(hojas.size(), 7);
    for (const HojaMuestra& h : hojas) {
        const QString ruta = dir.filePath(QStringLiteral("Tutorial/") + h.formato + u'/' + h.maquina + u'/' + h.producto + QStringLiteral(".mdb"));
        SCOPED_TRACE(ruta.toStdString());
        db::Conexion c;
        c.Open(CadenaModelo(ruta, clave));
        db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"));
        // Six fixed columns come before those of the sample, so a sheet with two characteristics
        // has eight fields.
        ASSERT_EQ(rs.FieldCount(), 6 + h.columnas.size());
        int filas = 0, fuera = 0;
        QDateTime previa;
        for (; !rs.Eof(); rs.MoveNext(), ++filas) {
            const QDateTime f = rs.value(QStringLiteral("FECHA")).toDateTime();
            // Dates must strictly increase. The first row has no predecessor, and the invalid
            // previa lets it pass.
            EXPECT_TRUE(!previa.isValid() || f > previa);
            previa = f;
            const int turno = int(NuloACero(rs.value(QStringLiteral("TURNO"))));
            EXPECT_TRUE(turno >= 1 && turno <= 3);
            bool malo = false;
            for (const ColumnaMuestra& col : h.columnas) {
                const QVariant v = rs.value(col.nombre);
                ASSERT_FALSE(v.isNull()) << col.nombre.toStdString();
                if (col.tipo == QLatin1String("V")) {
                    const double x = NuloACero(v);
                    // The values vary at random around the nominal, so six deviations is a wide
                    // bound that still catches a wrong scale.
                    EXPECT_NEAR(x, col.nominal, 6 * col.desviacion);
                    malo = malo || x < col.inferior || x > col.superior;
                } else if (col.tipo == QLatin1String("A")) {
                    // An A column has only an upper limit, so a low value does not make the row
                    // bad.
                    malo = malo || NuloACero(v) > col.superior;
                } else {
                    EXPECT_TRUE(col.valores.contains(v.toString()));
                    if (col.tipo == QLatin1String("D")) {
                        // A defect the operator picks from the sample's list must pass the capture check.
                        RegCaracteristica car;
                        car.TipoAnalisis = col.tipo;
                        EXPECT_NE(ValidaCaptura(car, v.toString(), {}).accion, VeredictoCaptura::Accion::Rechazar)
                            << v.toString().toStdString();
                    }
                }
            }
            const int flags = int(NuloACero(rs.value(QStringLiteral("FLAGS"))));
            // The mask looks at bit 2 alone, so other flags do not disturb the check. The bit must
            // be set exactly when at least one column is out of limits.
            EXPECT_EQ((flags & 2) != 0, malo);
            fuera += malo ? 1 : 0;
        }
        EXPECT_EQ(filas, 300);
        // Fewer than 60 of 300 means under 20 percent of the rows out of specification.
        EXPECT_LT(fuera, 60) << "mostly within specification";
    }

    // A second run writes the same rows.
    QTemporaryDir otra;
    ASSERT_TRUE(CreaMDBBasica(otra.filePath(QStringLiteral("MDBBASICA.MDB"))).isEmpty());
    ASSERT_EQ(CreaHojasMuestra(otra.path(), otra.filePath(QStringLiteral("Tutorial")), clave, 300), QString());
    const QString rel = QStringLiteral("Tutorial/DIMEN/TORNO1/EJE-100.mdb");
    EXPECT_EQ(volcado(dir.filePath(rel), clave), volcado(otra.filePath(rel), clave));
    Globales().reset();
}

} // namespace
