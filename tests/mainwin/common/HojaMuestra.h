#pragma once

// The sample plant's installation in a temporary folder and its main window,
// logged on as OPER1 with a sheet of the chain open when a test asks: the
// fixture of the tests of the opening and of the windows that work on the
// open sheet. The timed messages shown are kept in `timed`. Beneath it, the
// installation alone for the tests that open the program themselves.

#include "core/config/Arranque.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Strings.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/RespondeContra.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vt::test {

// Runs SQL on a sheet file beside the program's own connections, as
// another program would.
inline void SqlCrudo(const QString& ruta, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// The sample plant's installation in a temporary folder as the program's
// home, the timed messages kept in `timed`; the cover and the main window a
// test opens are closed after it.
class ArranqueMuestra : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Seleccion().reset();
        Principal().reset();
        ASSERT_EQ(sample::WriteInstallation(dir.path(), buildPath(QStringLiteral("OMx")), QStringLiteral("~~")), QString());
        qputenv("VELTRANO_HOME", dir.path().toUtf8());
        Globales().MensaBox = [this](const QString& t, ui::Icon, double) { timed << t; };
    }
    void TearDown() override
    {
        if (cover && cover->principal())
            delete cover->principal();
        delete cover;
        LiberaCopiaActiva();
        Globales().ConDatos.Close();
        Globales().ConConfig.Close();
        Globales().reset();
        Seleccion().reset();
        qunsetenv("VELTRANO_HOME");
    }

    QTemporaryDir dir;
    ui::TestUi ui;
    QStringList timed;
    Caratula* cover = nullptr;
};

class HojaMuestra : public ArranqueMuestra {
protected:
    void SetUp() override
    {
        ArranqueMuestra::SetUp();
        if (HasFatalFailure())
            return;
        cover = new Caratula;
        int estado = -1;
        ASSERT_TRUE(cover->Form_Load({QStringLiteral("Veltrano")}, &estado));
        QTest::keyClick(cover, Qt::Key_Space);
        w = cover->principal();
        ASSERT_NE(w, nullptr);
        w->EsperaEntradaUnica = 0.01;
        w->EsperaTrasTabla = 0;
        // The sheet and capture tests read what was asked of the ports;
        // the instrument tests put the real ones back.
        w->Puertos = std::make_unique<RecordingPorts>();
    }

    // Logs on as OPER1 and walks the chain down to TORNO1 and `product`.
    void chain(const QString& product = QStringLiteral("EJE-100"))
    {
        w->Llena(Nivel::Usuario);
        RespondeContra(QStringLiteral("~~"), QStringLiteral("Turno1ok"));
        w->Elige(Nivel::Usuario, indice(w->filas(Nivel::Usuario), QStringLiteral("OPER1")));
        w->Elige(Nivel::Maquina, indice(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
        w->Elige(Nivel::Producto, indice(w->filas(Nivel::Producto), product));
    }
    // Chooses `format` in the format list of the chain walked.
    void open(const QString& format = QStringLiteral("DIMEN"))
    {
        const int i = indice(w->filas(Nivel::Formato), format);
        ASSERT_GE(i, 0) << format.toStdString();
        w->Elige(Nivel::Formato, i);
    }
    // Both, and the sheet must be open.
    void abre(const QString& format = QStringLiteral("DIMEN"), const QString& product = QStringLiteral("EJE-100"))
    {
        chain(product);
        open(format);
        ASSERT_TRUE(w->Table2->isVisible());
    }
    // A file of the configuration folder.
    void writeConf(const QString& name, const QByteArray& text) { writeAll(Globales().RutaConf + name, text); }

    static int indice(const QList<FilaLista>& rows, const QString& key)
    {
        for (int i = 0; i < rows.size(); ++i)
            if (vb::Trim(rows[i].clave) == key)
                return i;
        return -1;
    }

    VLTRMain* w = nullptr;
};

} // namespace vt::test
