#pragma once

// The program state a chart window test starts from: the dialogs' fixture
// (language file, fresh state), a JET installation with its work database
// and colour file, every right but the ones the test takes away, and the
// scripted answerer installed. The windows left open are closed after.

#include "DialogsTestSupport.h"
#include "charts/Dibujo.h"
#include "charts/forms/ChartWindow.h"
#include "charts/forms/RegistroVentanas.h"
#include "core/Colores.h"
#include "core/ConexionBD.h"
#include "core/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/ModelosMDB.h"
#include "core/ParamGrafica.h"
#include "core/Seguridad.h"
#include "platform/draw/Target.h"
#include "platform/ui/ScriptedUi.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::test {

class VentanaFixture : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        Seleccion().reset();
        Graficas().reset();
        Ventanas().reset();
        EstadoGlobal& g = Globales();
        g.TipoBD = tipobd::Jet;
        g.RutaConf = conf;
        g.RutaApp = dir.path() + u'/';
        g.IdiomaActual = 2;
        const QString trabajo = dir.filePath(QStringLiteral("VLTRWORK.MDB"));
        ASSERT_EQ(CreaVltrWork(trabajo), QString());
        g.CadenaTrabajo = ConnStr(trabajo);
        QFile colores(conf + QStringLiteral("ColoresV.OMX"));
        ASSERT_TRUE(colores.open(QIODevice::WriteOnly));
        for (int r = 1; r <= 20; ++r)
            colores.write(RegistroColorBytes(-30, ColoresGraficaIniciales()));
        colores.close();
        derechos(QStringLiteral("11111111111111"));
        ui::install(&answers);
    }
    void TearDown() override
    {
        ui::install(nullptr);
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BorraRegistroVentanas();
        Globales().ConConfig.Close();
        Ventanas().reset();
        Graficas().reset();
        Seleccion().reset();
        DialogsFixture::TearDown();
    }
    // Rights 1 to 14 from a text of "0" and "1" (9 is the monitor mode).
    static void derechos(const QString& posiciones)
    {
        DerechosUsuarioT& d = Globales().DerechosUsuario;
        for (int i = 1; i <= 14; ++i)
            d.derecho[static_cast<size_t>(i)] = i <= posiciones.size() && posiciones.at(i - 1) == QLatin1Char('1');
    }
    // A window of that kind shown and active, its drawings recorded.
    template <class W>
    W* muestra(int tipo, int col)
    {
        auto* v = static_cast<W*>(CreaVentana(tipo));
        v->ColAbs = qint16(col);
        v->resize(800, 600);
        v->show();
        v->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(v));
        QApplication::processEvents();
        v->Imagen()->setRecording(true);
        return v;
    }
    // The texts of the window's last drawing, in order.
    static QStringList textos(const ChartWindow* v)
    {
        QStringList out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text)
                out << p.text;
        return out;
    }
    // A chart heading template with these fields on one line.
    void plantilla(const char* campos)
    {
        QFile f(conf + QStringLiteral("VLTRHEAD.RTF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\plain\\f0\\fs16 ") + campos +
                "\\par\r\n}\r\n");
    }
    ui::ScriptedUi answers;
};

} // namespace vt::test
