// Every chart and study window on the sample plant's sheets, opened from the
// Charts menu as a new user opens them: at its opening size no two texts on
// one line run into each other (the x labels, a statistic and its value),
// and printed with a new installation's print settings it writes its PDF
// file at once, every text and line standing out from the white page.

#include "RegistroGraficas.h"
#include "charts/Dibujo.h"
#include "charts/forms/ChartWindow.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "dialogs/RegistroVentanas.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/draw/PrintJob.h"

#include "common/Modal.h"

#include <QFileInfo>

#include <array>

#include <string>

using namespace vt;

namespace {

class GraficasMuestra : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        test::RegistraVentanasPrograma();
    }
    void TearDown() override
    {
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            delete v;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        draw::PrintJob::Current().End();
        draw::PrintJob::Current().setRecording(false);
        BorraRegistroVentanas();
        HojaMuestra::TearDown();
    }
    // The sheet of `formato` open, with the rights of the sample's
    // administrator (every one but the monitor mode) and all chart kinds.
    void hoja(const QString& formato)
    {
        abre(formato);
        DerechosUsuarioT& d = Globales().DerechosUsuario;
        for (int i = 1; i <= 14; ++i)
            d.derecho[size_t(i)] = i != 9;
        Globales().UsuGrafi = QString(30, u'1');
        // The last point's alarm message is the alarm tests' business.
        Parametros().ParamGrafica.AlarmaUltimoPunto = 0;
        w->Table2->setCol(6);
    }
    static void eventos()
    {
        for (int k = 0; k < 5; ++k) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Texts of the window's drawing on one line that run into each other,
    // "a / b; " for each pair (their boxes less half a unit, at the font
    // each was written in).
    static std::string solapados(const QList<draw::Primitive>& record, draw::Target& t)
    {
        QList<QPair<QRectF, QString>> cajas;
        const QString nombre = t.fontName();
        const double tamano = t.fontSize();
        const bool negrita = t.fontBold(), cursiva = t.fontItalic();
        for (const draw::Primitive& p : record) {
            if (p.kind != draw::Kind::Text || p.text.trimmed().isEmpty() || p.pixelScale)
                continue;
            t.setFontName(p.fontName);
            t.setFontSize(p.fontSize);
            t.setFontBold(p.bold);
            t.setFontItalic(p.italic);
            cajas.append({QRectF(p.points.value(0), QSizeF(t.TextWidth(p.text), t.TextHeight(p.text)))
                              .adjusted(0.5, 0.5, -0.5, -0.5),
                          p.text});
        }
        t.setFontName(nombre);
        t.setFontSize(tamano);
        t.setFontBold(negrita);
        t.setFontItalic(cursiva);
        QString out;
        for (qsizetype i = 0; i < cajas.size(); ++i)
            for (qsizetype j = i + 1; j < cajas.size(); ++j)
                if (std::abs(cajas[i].first.top() - cajas[j].first.top()) < 1
                    && cajas[i].first.intersects(cajas[j].first))
                    out += cajas[i].second + QStringLiteral(" / ") + cajas[j].second + QStringLiteral("; ");
        return out.toStdString();
    }
    // The window at its opening size, drawn again with its texts recorded,
    // then printed; what went to paper is checked against the white page.
    void revisa(ChartWindow* v, const QString& nombre)
    {
        SCOPED_TRACE(nombre.toStdString());
        ASSERT_NE(v, nullptr);
        draw::ImageTarget* imagen = v->Imagen();
        ASSERT_NE(imagen, nullptr);
        imagen->setRecording(true);
        imagen->clearRecord();
        v->Dibuja(Motivo::Foco);
        EXPECT_EQ(solapados(imagen->recorded(), *imagen), std::string()) << "on screen at its opening size";
        // The axis labels stand on the window's page on screen as well.
        const std::array<qint32, 21> colores = Parametros().ColoresGrafica;
        std::string palidas;
        for (const draw::Primitive& p : imagen->recorded())
            if (p.kind == draw::Kind::Text && !p.text.trimmed().isEmpty() && p.color == colores[15]
                && ContrasteColores(p.color, colores[0]) < 4.5)
                palidas += p.text.toStdString() + "; ";
        EXPECT_EQ(palidas, std::string()) << "axis labels pale on the page on screen";
        imagen->setRecording(false);
        // A smaller window, as the main window's tiling leaves it.
        v->resize(v->width() / 2, v->height() / 2);
        eventos();
        imagen = v->Imagen();
        imagen->setRecording(true);
        imagen->clearRecord();
        v->Dibuja(Motivo::Foco);
        EXPECT_EQ(solapados(imagen->recorded(), *imagen), std::string()) << "on screen, smaller";
        imagen->setRecording(false);

        // A new installation's print settings: one chart a page, no page
        // advance, colours on white without the boxes' fills.
        Parametros().ParamImpresion = ParamImpresionT();
        const QString pdf = dir.filePath(nombre + QStringLiteral(".pdf"));
        ui.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
        draw::PrintJob::Current().setRecording(true);
        v->BImpr_Click();
        draw::PrintJob::Current().setRecording(false);
        EXPECT_FALSE(draw::PrintJob::Current().active());
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        const QList<draw::Primitive> papel = draw::PrintJob::Current().lastRecord();
        // The texts measured as the page measured them: its slot's scale.
        draw::PaperTarget medida(dir.filePath(QStringLiteral("medida.pdf")));
        ApplyPrinterScale(medida);
        EXPECT_EQ(solapados(papel, medida), std::string()) << "on paper";
        int textos = 0;
        for (const draw::Primitive& p : papel) {
            const bool texto = p.kind == draw::Kind::Text && !p.text.trimmed().isEmpty();
            const bool linea = p.kind == draw::Kind::Line || p.kind == draw::Kind::Box;
            if (texto)
                ++textos;
            if (texto || linea) {
                EXPECT_GE(ContrasteColores(p.color, draw::Rgb(255, 255, 255)), texto ? 4.5 : 3.0)
                    << draw::kindName(p.kind).toStdString() << " \"" << p.text.toStdString() << "\" in "
                    << std::hex << p.color;
            }
        }
        EXPECT_GT(textos, 5) << "the heading and statistics went to paper";
    }
    // Opens kind `tipo` from the Charts menu and checks the new window.
    void grafica(int tipo)
    {
        const QList<VentanaGrafica*> antes = VentanaGrafica::Abiertas();
        Parametros().ParamImpresion = ParamImpresionT();
        w->MGrafUsu_Click(tipo);
        eventos();
        ChartWindow* nueva = nullptr;
        for (VentanaGrafica* v : VentanaGrafica::Abiertas())
            if (!antes.contains(v))
                nueva = qobject_cast<ChartWindow*>(v);
        revisa(nueva, QStringLiteral("tipo") + QString::number(tipo));
        delete nueva;
        eventos();
    }
};

} // namespace

TEST_F(GraficasMuestra, EveryVariablesWindowKeepsItsTextsApartAndPrintsReadableOnWhite)
{
    hoja(QStringLiteral("DIMEN"));
    for (int tipo : {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 20, 21, 26, 27, 28, 29, 30})
        grafica(tipo);
    // The capability summary is shown modally.
    test::OnModal([this](QWidget* m) {
        revisa(qobject_cast<ChartWindow*>(m), QStringLiteral("tipo19"));
        m->close();
    });
    w->MGrafUsu_Click(19);
    eventos();
}

TEST_F(GraficasMuestra, EveryAttributesWindowKeepsItsTextsApartAndPrintsReadableOnWhite)
{
    hoja(QStringLiteral("INSPEC"));
    for (int tipo : {10, 11, 12, 13})
        grafica(tipo);
}
