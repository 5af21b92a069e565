// bench_visor: the text-report viewer over a 500-page report.
//  - drawing page 480 right after page 479 against drawing page 1 (the
//    page index keeps a late page as quick as the first);
//  - printing the 500 pages to PDF against a plain QPainter loop that
//    writes the same texts at the same places into a PDF.
// Each ratio is the median of pairs timed in turn, so that a loaded
// machine moves both sides alike.

#include "bench/common/Pares.h"
#include "platform/draw/PrintJob.h"
#include "platform/draw/Target.h"
#include "platform/files/Cp1252.h"
#include "reports/MarcadoPreview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using vt::bench::Lados;
using vt::bench::Pasada;

// Both sides of a ratio measured in turn, `pares` times.
void Par(const std::string& nombre, std::function<Lados()> prepara, int pares)
{
    vt::bench::RegistraPar(nombre, std::move(prepara), pares, false);
}

QTemporaryDir& Carpeta()
{
    static QTemporaryDir d;
    return d;
}

// A certificate-like report: a picture, two headings, stops with a decimal
// column, and 500 pages of 60 lines.
QString Reporte()
{
    static const QString ruta = [] {
        QStringList l{QStringLiteral("[FONTNAME=Courier New]"), QStringLiteral("[FONTSIZE=10]"),
                      QStringLiteral("[FONTBOLD=-1]"), QStringLiteral("@~CERTIFICADO DE CALIDAD"),
                      QStringLiteral("[FONTBOLD=0]"),
                      QStringLiteral("!------------ !------------------- !--------.--- !-------.---"),
                      QStringLiteral("@Lote          Caracteristica       Nominal       Minimo")};
        static const char* const car[] = {"Diametro", "Longitud", "Espesor", "Rugosidad"};
        for (int p = 1; p <= 500; ++p)
            for (int r = 1; r <= 62; ++r) {
                const int i = p * 100 + r;
                l << QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')).leftJustified(14)
                         + QString::fromLatin1(car[i % 4]).leftJustified(21)
                         + QStringLiteral("%1.%2").arg(i % 97).arg(i % 10).leftJustified(14)
                         + QStringLiteral("%1.%2").arg(i % 89).arg(i % 1000, 3, 10, QLatin1Char('0'));
            }
        QByteArray b;
        for (const QString& s : l)
            b += vt::cp1252::encode(s) + "\r\n";
        const QString f = Carpeta().filePath(QStringLiteral("reporte.txt"));
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(b);
        return f;
    }();
    return ruta;
}

const vt::IndiceMarcado& Indice()
{
    static const vt::IndiceMarcado ix = vt::IndiceMarcado::Lee(Reporte(), 66, 90);
    return ix;
}

void RegistraPaginas()
{
    Par("pagina480", [] {
        auto t = std::make_shared<vt::draw::ImageTarget>(1174, 1519);
        t->setScale(0, 0, t->widthTwips(), t->heightTwips());
        auto dibujo = std::make_shared<vt::DibujoMarcado>(Indice());
        vt::SalidaMarcado s;
        s.destino = t.get();
        const auto pagina = [t, dibujo, s](int v) {
            return [t, dibujo, s, v] {
                t->Cls();
                dibujo->DibujaPagina(s, v, 1);
            };
        };
        // Page 480 right after 479, against page 1 after the same.
        return Lados{pagina(479), pagina(480), pagina(479), pagina(1)};
    }, 41);
}

// The texts a print of every page asks for, page by page, in device
// pixels of the PDF, with their fonts.
struct TextoImpreso {
    QPointF punto;
    QFont fuente;
    QString texto;
};

void RegistraImpresion()
{
    Par("imprime500", [] {
        const QString pdf = Carpeta().filePath(QStringLiteral("visor.pdf"));
        const QString llano = Carpeta().filePath(QStringLiteral("llano.pdf"));
        // One print recorded: the texts and where they went.
        auto paginas = std::make_shared<std::vector<std::vector<TextoImpreso>>>();
        {
            vt::draw::PrintJob job;
            job.setRecording(true);
            job.Begin(QString(), pdf, false, 1);
            vt::ImprimeMarcado(Indice(), *job.paper(), vt::SalidaMarcado{}, true, 1, 1);
            vt::draw::PaperTarget& p = *job.paper();
            const QList<vt::draw::Primitive> rec = p.recorded();
            std::vector<TextoImpreso> pagina;
            for (const vt::draw::Primitive& x : rec) {
                if (x.kind != vt::draw::Kind::Text || x.text.isEmpty())
                    continue;
                QFont f(x.fontName);
                f.setPointSizeF(x.fontSize);
                f.setBold(x.bold);
                f.setItalic(x.italic);
                f.setStyleStrategy(QFont::NoAntialias);
                pagina.push_back({p.toDevice(x.points[0].x(), x.points[0].y()), f, x.text});
                if (x.text.startsWith(QLatin1String("P."))) {
                    paginas->push_back(std::move(pagina));
                    pagina.clear();
                }
            }
            job.End();
        }
        Pasada visor = [pdf] {
            vt::draw::PrintJob job;
            job.Begin(QString(), pdf, false, 1);
            vt::ImprimeMarcado(Indice(), *job.paper(), vt::SalidaMarcado{}, true, 1, 1);
            job.End();
        };
        Pasada plano = [llano, paginas] {
            QPdfWriter w(llano);
            w.setResolution(300);
            w.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&w);
            bool primera = true;
            for (const std::vector<TextoImpreso>& pg : *paginas) {
                if (!primera)
                    w.newPage();
                primera = false;
                QFont enUso;
                double ascenso = 0;
                for (const TextoImpreso& t : pg) {
                    if (t.fuente != enUso) {
                        enUso = t.fuente;
                        painter.setFont(enUso);
                        ascenso = QFontMetricsF(enUso, &w).ascent();
                    }
                    painter.drawText(QPointF(t.punto.x(), t.punto.y() + ascenso), t.texto);
                }
            }
            painter.end();
        };
        return Lados{{}, visor, {}, plano};
    }, 5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegistraPaginas();
    RegistraImpresion();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    std::printf("page 480 right after page 479 / page 1: %.2f (target <= 2)\n",
                vt::bench::MedianaPar("pagina480"));
    std::printf("printing 500 pages to PDF / plain QPainter loop: %.2f (target <= 2)\n",
                vt::bench::MedianaPar("imprime500"));
    return 0;
}
