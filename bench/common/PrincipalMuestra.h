#pragma once

// What the bench programs that drive the main window over the sample
// installation share: the installation written and the cover passed, OPER1
// logged in on TORNO1 and EJE-100, and the DIMEN sheet grown to the rows
// a figure is measured on.

#include "common/RespondeContra.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "platform/db/Conexion.h"
#include "platform/vb/Strings.h"
#include "sheet/HojaDatos.h"
#include "tools/mksample/SampleInstallation.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace vt::bench {

// The row of `key` in a selection list, -1 when it has none.
inline int indexOf(const QList<FilaLista>& rows, const QString& key)
{
    for (int i = 0; i < rows.size(); ++i)
        if (vb::Trim(rows[i].clave) == key)
            return i;
    return -1;
}

// The sample installation written into `dir`, the program started on it
// and its cover passed, messages of the moment silenced: the main window,
// or null with the child's exit code in `codigo` (2: no installation, 3:
// the cover did not load, 4: no main window).
inline VLTRMain* AbrePrincipal(const QTemporaryDir& dir, int& codigo)
{
    if (!sample::WriteInstallation(dir.path(), QStringLiteral(VT_BINARY_DIR "/OMx"), QStringLiteral("~~")).isEmpty()) {
        codigo = 2;
        return nullptr;
    }
    qputenv("VELTRANO_HOME", dir.path().toUtf8());
    Globales().MensaBox = [](const QString&, ui::Icon, double) {};
    auto* cover = new Caratula;
    int estado = -1;
    if (!cover->Form_Load({QStringLiteral("Veltrano")}, &estado)) {
        codigo = 3;
        return nullptr;
    }
    QTest::keyClick(cover, Qt::Key_Space);
    VLTRMain* w = cover->principal();
    if (!w) {
        codigo = 4;
        return nullptr;
    }
    w->EsperaEntradaUnica = 0.01;
    w->EsperaTrasTabla = 0;
    return w;
}

// OPER1 logged in (a new password chosen) on TORNO1 and EJE-100: the row
// of format DIMEN, -1 when the list has none.
inline int EligeDimen(VLTRMain* w)
{
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Turno1ok"));
    w->Llena(Nivel::Usuario);
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("OPER1")));
    w->Elige(Nivel::Maquina, indexOf(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
    w->Elige(Nivel::Producto, indexOf(w->filas(Nivel::Producto), QStringLiteral("EJE-100")));
    return indexOf(w->filas(Nivel::Formato), QStringLiteral("DIMEN"));
}

// The DIMEN sheet of TORNO1 and EJE-100 grown to `rows` rows by doubling
// its own rows.
inline void CreceHojaDimen(qint64 rows)
{
    const NombresHoja h = NombresHojaDe(QStringLiteral("DIMEN"), QStringLiteral("TORNO1"), QStringLiteral("EJE-100"));
    db::Conexion c;
    c.Open(ConnStr(Globales().CarpetaHojas + h.base));
    const QString cols = QStringLiteral("FECHA, TURNO, OPERADOR, FLAGS, DIAM, LONG, RUGOS, ACABADO");
    c.Execute(QStringLiteral("DELETE FROM Datos WHERE N > ?"), {rows});
    for (qint64 n = c.OpenRecordset(QStringLiteral("SELECT count(*) FROM Datos")).value(0).toLongLong(); n < rows;
         n *= 2)
        c.Execute(QStringLiteral("INSERT INTO Datos (") + cols + QStringLiteral(") SELECT ") + cols
                  + QStringLiteral(" FROM Datos"));
    c.Execute(QStringLiteral("DELETE FROM Datos WHERE N > ?"), {rows});
    c.Close();
}

// The main window of a child over the sample installation in `dir`, logged
// in on DIMEN's product with the sheet grown to `rows` rows, shown, and
// `formato` the row of DIMEN for the choice the child measures; null with
// the child's exit code in `codigo` (AbrePrincipal's, or 5: no DIMEN).
inline VLTRMain* AbreHojaDimen(const QTemporaryDir& dir, qint64 rows, int& formato, int& codigo)
{
    VLTRMain* w = AbrePrincipal(dir, codigo);
    if (!w)
        return nullptr;
    formato = EligeDimen(w);
    if (formato < 0) {
        codigo = 5;
        return nullptr;
    }
    CreceHojaDimen(rows);
    w->show();
    QApplication::processEvents();
    return w;
}

// The child's end once its figures are printed: stdout flushed, the
// installation in `dir` removed and the process left at once, since
// tearing down a window over a million rows measures nothing (_Exit runs
// no destructor).
[[noreturn]] inline void TerminaHijo(QTemporaryDir& dir)
{
    std::fflush(stdout);
    dir.remove();
    std::_Exit(0);
}

// This program run again with `args` on the offscreen platform, waited for
// up to `esperaMs`: the `campos` words of the one line it printed, or none
// when it printed another count, the failure told on stderr under `quien`.
inline QList<QByteArray> SalidaHijo(const QString& self, const QStringList& args, int esperaMs, qsizetype campos,
                                    const QByteArray& quien)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(self, args);
    p.waitForFinished(esperaMs);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() == campos)
        return parts;
    std::fprintf(stderr, "%s failed (exit %d): %s\n", quien.constData(), p.exitCode(), p.readAllStandardError().constData());
    return {};
}

} // namespace vt::bench
