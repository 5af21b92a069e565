#pragma once

// A chart window of the tests: its main procedure reads the column DIAM of
// a sheet (when the frame asks it to read) and draws a known picture of
// it: the page, the heading band, the values as a line and their count.

#include "charts/Dibujo.h"
#include "charts/forms/ChartWindow.h"
#include "core/kinds/ConexionBD.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Convert.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

namespace vt::test {

class VentanaPrueba : public ChartWindow {
public:
    explicit VentanaPrueba(const QString& hoja, const QString& nombre = QStringLiteral("GrVar"),
                           QWidget* parent = nullptr)
        : ChartWindow(nombre, parent), hoja_(hoja)
    {
    }
    int llamadas = 0;
    int lecturasHechas = 0;
    QString etapa = QStringLiteral("H");
    QList<double> valores;
    // Answers the options button.
    bool aceptaOpciones = true;
    int opcionesMostradas = 0;

    // Run once inside the next drawing, as a drawing's own event loop would
    // run what arrives meanwhile; and how deep drawings were nested.
    std::function<void()> durante;
    int profundidadMaxima = 0;

    QString ModoEtapa() const override { return etapa; }

protected:
    void ProcPrincipal(bool leer) override
    {
        ++llamadas;
        ++profundidad_;
        profundidadMaxima = std::max(profundidadMaxima, profundidad_);
        if (auto f = std::exchange(durante, nullptr))
            f();
        if (leer) {
            ++lecturasHechas;
            valores.clear();
            db::Conexion con;
            con.Open(ConnStr(hoja_));
            db::Recordset rs = con.OpenRecordset(QStringLiteral("Select DIAM from Datos order by N"));
            for (; !rs.Eof(); rs.MoveNext())
                valores << rs.value(0).toDouble();
        }
        draw::Target& t = Destino();
        DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
        DibujaCaja(2, 2, 640, 75, ColorGrafica(1), true);
        const double mn = valores.isEmpty() ? 0.0 : *std::min_element(valores.begin(), valores.end());
        const double mx = valores.isEmpty() ? 1.0 : *std::max_element(valores.begin(), valores.end());
        const qsizetype n = valores.size();
        // One vertex per device column is plenty for a picture of the test.
        const qsizetype paso = std::max<qsizetype>(1, n / 600);
        for (qsizetype i = paso; i < n; i += paso) {
            const auto y = [&](qsizetype k) { return 440 - 340 * (valores[k] - mn) / std::max(1e-9, mx - mn); };
            t.Line(20 + 600.0 * double(i - paso) / double(n), y(i - paso), 20 + 600.0 * double(i) / double(n), y(i),
                   ColorGrafica(12));
        }
        t.ForeColor = ColorGrafica(9);
        ImprimeIzq(10, 30, QStringLiteral("n = ") + vb::CStr(qint64(n)));
        --profundidad_;
    }
    bool Opciones() override
    {
        ++opcionesMostradas;
        return aceptaOpciones;
    }

private:
    QString hoja_;
    int profundidad_ = 0;
};

} // namespace vt::test
