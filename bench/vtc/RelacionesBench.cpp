// A whole machine's set-up copied onto another (the configuration window's
// three statements through the database layer) against the same three
// INSERT ... SELECT statements run bare through SQLite, and the bulk change
// of set-ups over 20 machines x 20 products x 20 characteristics against a
// bare loop of the same UPDATE and INSERT statements in one transaction.
// Both sides alternate which goes first; each figure is the median of the
// pairs.

#include "RelacionesBench.h"

#include "catalogs/ModificacionCxP.h"
#include "catalogs/RelacionesCatalogo.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace vt::bench {

namespace {

QString Clave(const char* p, int i) { return QLatin1String(p) + vb::CStr(i); }

int Jet(void*, int n1, const void* a, int n2, const void* b)
{
    return db::compareJetTextUtf8(static_cast<const char*>(a), n1, static_cast<const char*>(b), n2);
}

// The catalog file opened bare, with the text order its columns declare.
sqlite3* Abre(const QString& ruta)
{
    sqlite3* s = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &s);
    sqlite3_create_collation(s, "JETTEXT", SQLITE_UTF8, nullptr, Jet);
    return s;
}

void Sql(sqlite3* s, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(s, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
        sqlite3_free(error);
    }
}

double Segundos(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Pair `i`'s ratio layer / bare, the bare side first in every other pair so
// that a loaded machine slows both alike.
double Razon(int i, const std::function<void()>& capa, const std::function<void()>& desnudo)
{
    double a, b;
    if (i % 2) {
        b = Segundos(desnudo);
        a = Segundos(capa);
    } else {
        a = Segundos(capa);
        b = Segundos(desnudo);
    }
    return a / b;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Machine M0 with 50 products x 100 characteristics, 10 history rows each.
void Fuente(db::Conexion& con)
{
    con.BeginTrans();
    const QDateTime desde(QDate(2020, 1, 1), QTime(0, 0));
    for (int p = 0; p < 50; ++p) {
        con.Execute(QStringLiteral("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMCOORX, PXMCOORY, PXMMONID) VALUES ('M0', ?, 10, 20, 7)"),
                    {Clave("P", p)});
        for (int c = 0; c < 100; ++c) {
            con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLINFE, CXPLMEDE, CXPLSUPE, "
                                       "CXPNMUES) VALUES ('M0', ?, ?, 'V', -1, 0, 1, 5)"),
                        {Clave("P", p), Clave("C", c)});
            for (int h = 0; h < 10; ++h)
                con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, "
                                           "ESPLINEB, ESPLSUEB) VALUES ('M0', ?, ?, ?, -1, 0, 1, -2, 2)"),
                            {Clave("P", p), Clave("C", c), desde.addDays(h)});
        }
    }
    con.CommitTrans();
}

// The three statements in SQLite's words, the codes bound as values.
const char* const kCopiaBare[3] = {
    "INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPDECIM, CXPLINFE, CXPLMEDE, CXPLSUPE, CXPLINFN, "
    "CXPMEDIA, CXPLSUPN, CXPLINFC, CXPLSUPC, CXPTSUBG, CXPETAPA, CXPCPMIN, CXPNMUES, CXPCAPTU, CXPCATAL, CXPEQUIP, CXPPUERT, "
    "CXPCANAL, CXPEQOP2, CXPEQOP4, CXPFORMU, CXPCRITI, CXPCOSTO, CXPINFOP, CXPAVI01, CXPAVI02, CXPAVI03, CXPCOORX, CXPCOORY, "
    "CXPEQOP3, CXPDISPO, CXPANCHO, CXPLINEB, CXPLMEEB, CXPLSUEB, CXPLINEC, CXPLMEEC, CXPLSUEC) SELECT ?1, o.CXPPRODU, "
    "o.CXPCARAC, o.CXPANALI, o.CXPLIMIT, o.CXPDECIM, o.CXPLINFE, o.CXPLMEDE, o.CXPLSUPE, o.CXPLINFN, o.CXPMEDIA, o.CXPLSUPN, "
    "o.CXPLINFC, o.CXPLSUPC, o.CXPTSUBG, o.CXPETAPA, o.CXPCPMIN, o.CXPNMUES, o.CXPCAPTU, o.CXPCATAL, o.CXPEQUIP, o.CXPPUERT, "
    "o.CXPCANAL, o.CXPEQOP2, o.CXPEQOP4, o.CXPFORMU, o.CXPCRITI, o.CXPCOSTO, o.CXPINFOP, o.CXPAVI01, o.CXPAVI02, o.CXPAVI03, "
    "o.CXPCOORX, o.CXPCOORY, o.CXPEQOP3, o.CXPDISPO, o.CXPANCHO, o.CXPLINEB, o.CXPLMEEB, o.CXPLSUEB, o.CXPLINEC, o.CXPLMEEC, "
    "o.CXPLSUEC FROM CXP o WHERE o.CXPMAQUI=?2 AND NOT EXISTS (SELECT 1 FROM CXP d WHERE d.CXPMAQUI=?1 AND "
    "d.CXPPRODU=o.CXPPRODU AND d.CXPCARAC=o.CXPCARAC)",
    "INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN, "
    "ESPLINEB, ESPLMEEB, ESPLSUEB, ESPLINEC, ESPLMEEC, ESPLSUEC) SELECT ?1, o.ESPPRODU, o.ESPCARAC, o.ESPFECHA, o.ESPLINFE, "
    "o.ESPLMEDE, o.ESPLSUPE, o.ESPLINFN, o.ESPLMEDN, o.ESPLSUPN, o.ESPLINEB, o.ESPLMEEB, o.ESPLSUEB, o.ESPLINEC, o.ESPLMEEC, "
    "o.ESPLSUEC FROM ESP o WHERE o.ESPMAQUI=?2 AND NOT EXISTS (SELECT 1 FROM ESP d WHERE d.ESPMAQUI=?1 AND "
    "d.ESPPRODU=o.ESPPRODU AND d.ESPCARAC=o.ESPCARAC AND d.ESPFECHA=o.ESPFECHA)",
    "INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMCOORX, PXMCOORY, PXMFIMON, PXMMONID, PXMSUPV1, PXMSUPV2, PXMSUPV3, PXMSUPV4) "
    "SELECT ?1, o.PXMPRODU, o.PXMCOORX, o.PXMCOORY, o.PXMFIMON, o.PXMMONID, o.PXMSUPV1, o.PXMSUPV2, o.PXMSUPV3, o.PXMSUPV4 "
    "FROM PXM o WHERE o.PXMMAQUI=?2 AND NOT EXISTS (SELECT 1 FROM PXM d WHERE d.PXMMAQUI=?1 AND d.PXMPRODU=o.PXMPRODU)"};

void CopiaBare(sqlite3* s, const char* destino)
{
    for (const char* sql : kCopiaBare) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, destino, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "M0", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "bare copy: %s\n", sqlite3_errmsg(s));
        sqlite3_finalize(st);
    }
}

void QuitaCopia(sqlite3* s)
{
    Sql(s, "DELETE FROM CXP WHERE CXPMAQUI IN ('T1', 'T2'); DELETE FROM ESP WHERE ESPMAQUI IN ('T1', 'T2'); "
           "DELETE FROM PXM WHERE PXMMAQUI IN ('T1', 'T2')");
}

// 20 machines x 20 products x 20 characteristics, one history row each.
void Plantilla(db::Conexion& con)
{
    con.BeginTrans();
    for (int m = 0; m < 20; ++m)
        for (int p = 0; p < 20; ++p)
            for (int c = 0; c < 20; ++c) {
                const QVariantList k{Clave("B", m), Clave("Q", p), Clave("K", c)};
                con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFE, CXPLMEDE, CXPLSUPE, "
                                           "CXPNMUES) VALUES (?, ?, ?, -1, 0, 1, 5)"),
                            k);
                con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, "
                                           "ESPLSUPE) VALUES (?, ?, ?, '2020-01-01 00:00:00', -1, 0, 1)"),
                            k);
            }
    con.CommitTrans();
}

QStringList Claves(const char* p)
{
    QStringList out;
    for (int i = 0; i < 20; ++i)
        out << Clave(p, i);
    return out;
}

// The bare loop: per set-up the UPDATE of the two columns and the INSERT of
// a history row, prepared once, in one transaction.
void ModificaBare(sqlite3* s, double valor, const QDateTime& ahora)
{
    Sql(s, "BEGIN");
    sqlite3_stmt* u = nullptr;
    sqlite3_stmt* i = nullptr;
    sqlite3_prepare_v2(s, "UPDATE CXP SET CXPNMUES=?1, CXPLSUPE=?1 WHERE CXPMAQUI=?2 AND CXPPRODU=?3 AND CXPCARAC=?4", -1, &u,
                       nullptr);
    sqlite3_prepare_v2(s,
                       "INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, "
                       "ESPLMEDN, ESPLSUPN, ESPLINEB, ESPLMEEB, ESPLSUEB, ESPLINEC, ESPLMEEC, ESPLSUEC) VALUES (?1, ?2, ?3, "
                       "?4, -1, 0, ?5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                       -1, &i, nullptr);
    const QByteArray fecha = ahora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    for (int m = 0; m < 20; ++m)
        for (int p = 0; p < 20; ++p)
            for (int c = 0; c < 20; ++c) {
                const QByteArray km = Clave("B", m).toUtf8(), kp = Clave("Q", p).toUtf8(), kc = Clave("K", c).toUtf8();
                sqlite3_bind_double(u, 1, valor);
                sqlite3_bind_text(u, 2, km.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(u, 3, kp.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(u, 4, kc.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(u);
                sqlite3_reset(u);
                sqlite3_bind_text(i, 1, km.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(i, 2, kp.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(i, 3, kc.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(i, 4, fecha.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_double(i, 5, valor);
                if (sqlite3_step(i) != SQLITE_DONE)
                    std::fprintf(stderr, "bare change: %s\n", sqlite3_errmsg(s));
                sqlite3_reset(i);
            }
    sqlite3_finalize(u);
    sqlite3_finalize(i);
    Sql(s, "COMMIT");
}

} // namespace

void MideRelaciones(const QString& carpeta)
{
    const QString ruta = carpeta + QStringLiteral("/Relaciones.MDB");
    if (!CreaCatalogoVacio(ruta).isEmpty()) {
        std::fprintf(stderr, "cannot create the catalog\n");
        return;
    }
    db::Conexion con;
    con.Open(CadenaModelo(ruta));
    Fuente(con);
    Plantilla(con);
    sqlite3* bare = Abre(ruta);

    std::vector<double> copia;
    for (int i = 0; i < 7; ++i) {
        QuitaCopia(bare);
        const auto capa = [&] {
            for (const SentenciaRelacion& s : CopiaMaquina(QStringLiteral("M0"), QStringLiteral("T1")))
                con.Execute(s.sql, s.valores);
        };
        const auto desnudo = [&] { CopiaBare(bare, "T2"); };
        copia.push_back(Razon(i, capa, desnudo));
    }
    QuitaCopia(bare);

    std::vector<double> cambio;
    const QDateTime desde(QDate(2026, 1, 1), QTime(0, 0));
    int hechas = 0;
    for (int i = 0; i < 7; ++i) {
        // Each run a new upper limit and a later moment, so that every
        // set-up changes and gets its history row.
        const auto capa = [&] {
            PedidoModiCxP p;
            p[0] = p[3] = vb::CStr(2 + hechas);
            const QDateTime ahora = desde.addSecs(++hechas);
            ModiCxPProc(con, Claves("B"), Claves("Q"), Claves("K"), p, ahora);
        };
        const auto desnudo = [&] {
            const double valor = 2 + hechas;
            ModificaBare(bare, valor, desde.addSecs(++hechas));
        };
        cambio.push_back(Razon(i, capa, desnudo));
    }
    sqlite3_close(bare);
    con.Close();
    std::printf("copying a machine of 5,000 CXP and 50,000 ESP rows / the same three INSERT ... SELECT run bare through "
                "SQLite, median of 7 alternated pairs: %.2f (target <= 2)\n",
                Mediana(copia));
    std::printf("the bulk change over 20 x 20 x 20 set-ups / a bare loop of the same UPDATE and INSERT in one transaction, "
                "median of 7 alternated pairs: %.2f (target <= 2)\n",
                Mediana(cambio));
}

} // namespace vt::bench
