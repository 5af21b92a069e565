#pragma once

// A small installation for the code rename, written into a folder (every
// database with the installation's password ClaveInstalacion): a
// catalog with two machines, two products, two formats (one of them a
// union) and three characteristics, their relations, set-ups and history;
// JET sheets below Hojas/ (one never created, one whose Audit lacks a
// column); the routers' configuration in Router/QARConf.mdb with the
// database password, named by OMx/QARDirec.OMX. Foto() reads back every
// file name, sheet column and value, catalog and router row, so that a test
// compares the installation before and after a run.

#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/LayerError.h"
#include "platform/db/Catalogo.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace vt::test {

inline const QString ClaveInstalacion = QStringLiteral("r0uter#1");

// The program state of the installation in `carpeta` (ending in "/").
inline void UsaInstalacionCambio(const QString& carpeta)
{
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.RutaApp = carpeta;
    g.RutaConf = carpeta + QStringLiteral("OMx/");
    g.CarpetaHojas = carpeta + QStringLiteral("Hojas/");
    g.ClaveBD = ClaveInstalacion;
    g.CadenaConfig = CadenaModelo(carpeta + QStringLiteral("Veltrano.MDB"), ClaveInstalacion);
}

inline void Ejecuta(db::Conexion& con, const QStringList& sentencias)
{
    for (const QString& s : sentencias)
        con.Execute(s);
}

// A sheet with the characteristic columns `datos` in Datos and `audit` in
// Audit, two rows each (the second row's first value empty).
inline void CreaHojaCambio(const QString& ruta, const QStringList& datos, const QStringList& audit,
                           const QString& clave = ClaveInstalacion)
{
    QDir().mkpath(ruta.section(u'/', 0, -2));
    db::Conexion::CreateJetDatabase(ruta, clave);
    db::Conexion con;
    con.Open(CadenaModelo(ruta, clave));
    auto tabla = [&](const QString& t, const QStringList& cols) {
        QString def = QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" (N COUNTER");
        for (const QString& c : cols)
            def += QStringLiteral(", [") + c + QStringLiteral("] DOUBLE");
        con.Execute(def + u')');
        for (int fila = 0; fila < 2; ++fila) {
            QString campos = QStringLiteral("N"), valores = QString::number(fila + 1); // Qt form: test data
            for (int i = 0; i < cols.size(); ++i) {
                campos += QStringLiteral(", [") + cols[i] + u']';
                valores += fila == 1 && i == 0 ? QStringLiteral(", NULL")
                                               : QStringLiteral(", ") + QString::number(10 * (i + 1) + fila); // Qt form: test data
            }
            con.Execute(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + campos + QStringLiteral(") VALUES (")
                        + valores + u')');
        }
    };
    tabla(QStringLiteral("Datos"), datos);
    tabla(QStringLiteral("Log"), {});
    tabla(QStringLiteral("Audit"), audit);
}

inline void CreaInstalacionCambio(const QString& carpeta)
{
    UsaInstalacionCambio(carpeta);
    QDir().mkpath(carpeta + QStringLiteral("OMx"));
    QDir().mkpath(carpeta + QStringLiteral("Router"));
    CreaCatalogoVacio(carpeta + QStringLiteral("Veltrano.MDB"), ClaveInstalacion);
    {
        db::Conexion con;
        con.Open(Globales().CadenaConfig);
        Ejecuta(con, {
            "INSERT INTO MAQ (MAQCLAVE, MAQPRODU, MAQFORMA) VALUES ('M1', 'P1', 'F1')",
            "INSERT INTO MAQ (MAQCLAVE) VALUES ('M2')",
            "INSERT INTO MAQ (MAQCLAVE) VALUES ('M3')",
            "INSERT INTO PRO (PROCLAVE) VALUES ('P1')",
            "INSERT INTO PRO (PROCLAVE) VALUES ('P2')",
            "INSERT INTO FRM (FRMCLAVE) VALUES ('F1')",
            "INSERT INTO FRM (FRMCLAVE) VALUES ('F2')",
            "INSERT INTO FRM (FRMCLAVE, FRMTIPO) VALUES ('FU', 'U')",
            "INSERT INTO CAR (CARCLAVE) VALUES ('DIAM')",
            "INSERT INTO CAR (CARCLAVE) VALUES ('LONG')",
            "INSERT INTO CAR (CARCLAVE) VALUES ('1A:#')",
            "INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', 'M1')",
            "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P1')",
            "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P2')",
            "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', '***')",
            "INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M2', 'P1')",
            "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')",
            "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P2', 'F1')",
            "INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F2')",
            "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', 'DIAM', 1)",
            "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', '1A:#', 2)",
            "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F2', 'DIAM', 1)",
            "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F2', 'LONG', 2)",
            "INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFUFORM, CXFUMAQU, CXFUPROD, CXFUCARA) "
            "VALUES ('FU', 'UDIAM', 1, 'F1', 'M1', 'P1', 'DIAM')",
            "INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M1', 'P1', 'DIAM')",
            "INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M1', 'P1', 'LONG')",
            "INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M2', 'P1', 'DIAM')",
            "INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('M1', 'P1', 'DIAM', '2025-01-01 00:00:00')",
        });
    }
    // (F1, M1, P1) and the others; (F2, M2, P1) was never created; the
    // Audit of (F1, M1, P2) lacks DIAM; (F2, M1, P1) holds LONG too.
    const QString h = Globales().CarpetaHojas;
    CreaHojaCambio(h + QStringLiteral("F1/M1/P1.mdb"), {"DIAM", "1A:#"}, {"DIAM", "1A:#"});
    CreaHojaCambio(h + QStringLiteral("F1/M1/P2.mdb"), {"DIAM"}, {});
    CreaHojaCambio(h + QStringLiteral("F1/M2/P1.mdb"), {"DIAM", "1A:#"}, {"DIAM"});
    CreaHojaCambio(h + QStringLiteral("F2/M1/P1.mdb"), {"DIAM", "LONG"}, {"DIAM", "LONG"});

    const QString qar = carpeta + QStringLiteral("Router/QARConf.mdb");
    db::Conexion::CreateJetDatabase(qar, ClaveInstalacion);
    {
        db::Conexion con;
        con.Open(CadenaModelo(qar, ClaveInstalacion));
        Ejecuta(con, {
            "CREATE TABLE COMCONFI (Puert SHORT, Canal SHORT, Secue SHORT, Maqui TEXT(8), Produ TEXT(16), "
            "Forma TEXT(8), Carac TEXT(8), EAdic1 TEXT(8), EAdic2 TEXT(8), EAdic3 TEXT(8))",
            "CREATE TABLE DDECONFI (MAQUI TEXT(8), PRODU TEXT(16), FORMA TEXT(8), CARAC TEXT(8))",
            "CREATE TABLE HTMCONFI (MAQUI TEXT(8), PRODU TEXT(16), FORMA TEXT(8), CARAC TEXT(8))",
            "CREATE TABLE SQLCONFI (MAQUI TEXT(8), PRODU TEXT(16), FORMA TEXT(8), CARAC TEXT(8))",
            "CREATE TABLE XLSCONFI (MAQUI TEXT(8), PRODU TEXT(16), FORMA TEXT(8), CARAC TEXT(8))",
            "INSERT INTO COMCONFI VALUES (1, 1, 1, 'M1', 'P1', 'F1', 'DIAM', 'LONG', 'DIAM', NULL)",
            "INSERT INTO COMCONFI VALUES (1, 1, 2, 'M1', 'P1', 'F1', 'LONG', 'DIAM', NULL, NULL)",
            "INSERT INTO XLSCONFI VALUES ('M1', 'P2', 'F1', 'DIAM')",
            "INSERT INTO XLSCONFI VALUES ('M2', 'P1', 'F2', '1A:#')",
        });
    }
    QFile locator(carpeta + QStringLiteral("OMx/QARDirec.OMX"));
    if (locator.open(QIODevice::WriteOnly))
        locator.write((qar + QStringLiteral("\r\n")).toLocal8Bit());
}

// "ok" when the SQLite file passes its integrity check.
inline QString Integridad(const QString& ruta)
{
    sqlite3* db = nullptr;
    QString out = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Every row of `tabla`, fields as "NAME=value", rows sorted.
inline QStringList FilasTabla(db::Conexion& con, const QString& tabla)
{
    db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT * FROM [") + tabla + u']', db::CursorType::Static,
                                         db::LockType::ReadOnly);
    QStringList filas;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList f;
        for (int i = 0; i < rs.FieldCount(); ++i)
            f << rs.field(i).Name().toUpper() + u'=' + rs.value(i).toString().trimmed();
        filas << tabla + u':' + f.join(u'|');
    }
    std::sort(filas.begin(), filas.end());
    return filas;
}

// The whole installation as lines: files below Hojas/, each sheet's rows,
// the catalog's and the routers' rows, and the integrity of each database.
inline QStringList Foto(const QString& carpeta)
{
    QStringList out;
    const QString hojas = carpeta + QStringLiteral("Hojas/");
    QStringList archivos;
    QDirIterator it(hojas, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString r = it.next();
        // The engine's side files and the lock file a killed holder leaves
        // (as JET leaves its .LDB) are no part of the data.
        if (!r.endsWith(QLatin1String("-wal")) && !r.endsWith(QLatin1String("-shm")) && !r.endsWith(QLatin1String(".LDB")))
            archivos << r.mid(hojas.size());
    }
    std::sort(archivos.begin(), archivos.end());
    out << archivos;
    for (const QString& a : archivos) {
        if (!a.endsWith(QLatin1String(".mdb")) || QFileInfo(hojas + a).size() == 0)
            continue;
        try {
            db::Conexion con;
            con.Open(CadenaModelo(hojas + a, ClaveInstalacion));
            for (const char* t : {"Datos", "Audit"})
                for (const QString& f : FilasTabla(con, QLatin1String(t)))
                    out << a + u' ' + f;
        } catch (const LayerError& e) {
            // A sheet of another password: its name and size tell it.
            out << a + u' ' + e.description() + u' ' + QString::number(QFileInfo(hojas + a).size()); // Qt form: test output
        }
        out << a + u' ' + Integridad(hojas + a);
    }
    const QString catalogo = carpeta + QStringLiteral("Veltrano.MDB");
    out << QStringLiteral("catalog ") + Integridad(catalogo);
    {
        db::Conexion con;
        con.Open(CadenaModelo(catalogo, ClaveInstalacion));
        for (const char* t : {"MAQ", "PRO", "FRM", "CAR", "MXE", "PXM", "FXP", "CXF", "CXP", "ESP"})
            out << FilasTabla(con, QLatin1String(t));
    }
    const QString qar = carpeta + QStringLiteral("Router/QARConf.mdb");
    out << QStringLiteral("routers ") + Integridad(qar);
    if (QFileInfo::exists(qar)) {
        db::Conexion con;
        con.Open(CadenaModelo(qar, ClaveInstalacion));
        for (const char* t : {"COMCONFI", "DDECONFI", "HTMCONFI", "SQLCONFI", "XLSCONFI"})
            if (!db::Catalogo(con).TableType(QLatin1String(t)).isEmpty())
                out << FilasTabla(con, QLatin1String(t));
    }
    return out;
}

} // namespace vt::test
