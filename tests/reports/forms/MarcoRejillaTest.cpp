#include "common/InstalacionMuestra.h"
#include "common/Modal.h"
#include "dialogs/Documentos.h"
#include "platform/ui/TestUi.h"
#include "reports/FuenteReporte.h"
#include "reports/forms/Mail.h"
#include "reports/forms/MarcoRejilla.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vt;

namespace {

// A report on the frame that records what Preparar asked of it.
class Prueba : public MarcoRejilla {
public:
    explicit Prueba() : MarcoRejilla(QStringLiteral("RPrueba"), nullptr) {}
    bool sigue = true;
    ResultadoReporte resultado;
    int escritos = 0;
    int idiomaAlEscribir = 0;

protected:
    int SeccionTitulo() const override { return 34; }
    bool PreparaOpciones() override { return sigue; }
    ResultadoReporte Escribe() override
    {
        ++escritos;
        idiomaAlEscribir = Parametros().ParamGrafica.NIdi;
        return resultado;
    }
};

class MarcoRejillaForm : public test::InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        Globales().IdiomaActual = 2;
        Parametros().ParamGrafica.NIdi = 3;
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
    }
    void TearDown() override
    {
        SetAbridorDocumentos({});
        InstalacionMuestra::TearDown();
    }
    QStringList abiertos;
    ui::TestUi answers;
};

} // namespace

TEST_F(MarcoRejillaForm, LoadSetsTheCaptionsTheLanguageListTheFontAndTheCursorsCharacteristic)
{
    FuenteReporte f;
    f.FuenteFont = QStringLiteral("Tahoma");
    f.FuentePtos = 10;
    ASSERT_TRUE(GuardaFuenteInforme(LangText(0, 34), f));
    Prueba w;
    w.ColumnaGrid = [] { return 7; };
    w.show();
    EXPECT_EQ(w.windowTitle(), LangText(0, 34));
    EXPECT_EQ(w.Frame2->title(), LangText(0, 0));
    EXPECT_EQ(w.bSelDato->text(), LangText(1, 0));
    EXPECT_EQ(w.Frame1->title(), LangText(7, 0));
    EXPECT_EQ(w.Preparar->text(), LangText(2, 2));
    EXPECT_TRUE(w.Preparar->isDefault());
    EXPECT_EQ(w.lstIdioma->count(), 7);
    EXPECT_EQ(w.lstIdioma->currentRow(), 2);
    EXPECT_EQ(w.Letra->text(), QStringLiteral("Tahoma-10"));
    EXPECT_EQ(w.FuenteFont, QStringLiteral("Tahoma"));
    // column 7 of the grid is characteristic 2; N, FECHA ... are none
    EXPECT_EQ(w.ColActual, 2);
    w.ColumnaGrid = [] { return 3; };
    w.FijaColActual();
    EXPECT_LT(w.ColActual, 1);
}

TEST_F(MarcoRejillaForm, PrepararSetsTheReportLanguageThenOpensAndMailsOnlyWhatWasWritten)
{
    struct Caso {
        int fila;            // the language list's row; -1 none
        bool sigue;          // the report's own checks pass
        bool escrito;        // the writer put its file in place
        int idioma;          // NIdi the writer saw
        bool abierto;
    };
    const Caso casos[] = {
        {1, true, true, 2, true},
        {-1, true, true, 2, true},     // nothing chosen: the program's language
        {4, false, true, 0, false},    // the checks stop it: nothing written
        {0, true, false, 1, false},    // the writer failed: nothing opened
    };
    for (const Caso& c : casos) {
        abiertos.clear();
        Prueba w;
        w.show();
        w.lstIdioma->setCurrentRow(c.fila);
        w.sigue = c.sigue;
        w.resultado.escrito = c.escrito;
        w.resultado.ruta = QStringLiteral("/tmp/r.htm");
        QTest::mouseClick(w.Preparar, Qt::LeftButton);
        EXPECT_EQ(w.escritos, c.sigue ? 1 : 0) << c.fila;
        if (c.sigue) {
            EXPECT_EQ(w.idiomaAlEscribir, c.idioma) << c.fila;
        }
        EXPECT_EQ(abiertos, c.abierto ? QStringList{QStringLiteral("/tmp/r.htm")} : QStringList()) << c.fila;
        EXPECT_EQ(w.adjuntar, c.abierto ? QStringLiteral("/tmp/r.htm") : QString()) << c.fila;
    }
}

TEST_F(MarcoRejillaForm, TheMailBoxOffersTheReportWithTheAttachmentTemplate)
{
    Prueba w;
    w.show();
    w.resultado = {true, true, QStringLiteral("/tmp/r.htm"), QString()};
    w.chkEMail->setChecked(true);
    QString adjunto, contenido;
    test::OnModal([&](QWidget* m) {
        if (auto* mail = qobject_cast<Mail*>(m)) {
            adjunto = mail->Adjuntar;
            contenido = mail->Content;
        }
        m->close();
    });
    QTest::mouseClick(w.Preparar, Qt::LeftButton);
    EXPECT_EQ(adjunto, QStringLiteral("/tmp/r.htm"));
    EXPECT_EQ(contenido, QStringLiteral("<Content1>"));
}
