// Opening the characteristic set-up window for a characteristic with a long
// limit history against one with a single history row: the boxes read only
// the newest row, so the two should open alike.

#include "CxPBench.h"

#include "catalogs/forms/VTCCxP.h"
#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/ui/ScriptedUi.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vt::bench {

namespace {

void Historia(db::Conexion& con, const QString& car, int filas)
{
    con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT) VALUES ('M1', 'P1', ?, 'V', 'B')"),
                {car});
    const QDateTime desde(QDate(2000, 1, 1), QTime(0, 0));
    for (int i = 0; i < filas; ++i)
        con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE) "
                                   "VALUES ('M1', 'P1', ?, ?, ?, 0, ?)"),
                    {car, desde.addSecs(qint64(i) * 3600), -1.0 - i, 1.0 + i});
}

double Abre(const QString& car)
{
    QElapsedTimer t;
    t.start();
    VTCCxP w;
    w.lblMaq = QStringLiteral("M1");
    w.lblPro = QStringLiteral("P1");
    w.lblFrm = QStringLiteral("F1");
    w.lblCar = car;
    w.VTCPosic = QStringLiteral("1");
    w.VTCAncho = QStringLiteral("1");
    w.show();
    w.close();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

void MideAperturaCxP(const QString& cadena, int historia)
{
    Globales().CadenaConfig = cadena;
    db::Conexion con;
    con.Open(cadena);
    con.BeginTrans();
    Historia(con, QStringLiteral("C0000000"), historia);
    Historia(con, QStringLiteral("C0000001"), 1);
    con.CommitTrans();
    con.Close();
    ui::ScriptedUi dialogos;
    std::vector<double> r;
    for (int i = 0; i < 7; ++i) {
        // Alternately first, so that a loaded machine moves both sides alike.
        double larga, corta;
        if (i % 2) {
            corta = Abre(QStringLiteral("C0000001"));
            larga = Abre(QStringLiteral("C0000000"));
        } else {
            larga = Abre(QStringLiteral("C0000000"));
            corta = Abre(QStringLiteral("C0000001"));
        }
        r.push_back(larga / std::max(corta, 1e-3));
    }
    std::sort(r.begin(), r.end());
    std::printf("opening the set-up of a characteristic with %d / 1 history rows, median of 7 alternated pairs: %.2f "
                "(target <= 2)\n",
                historia, r[r.size() / 2]);
}

} // namespace vt::bench
