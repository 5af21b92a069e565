#pragma once

#include "charts/Dibujo.h"
#include "charts/Series.h"
#include "core/config/Colores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

// A chart window's picture of the given size as the current target, with
// the starting colours of a chart window and no shading.
class ChartsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globales().reset();
        Parametros().reset();
        Graficas().reset();
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        picture(640, 480);
    }
    void TearDown() override
    {
        Graficas().reset();
        Parametros().reset();
        Globales().reset();
    }
    draw::ImageTarget& picture(int w, int h)
    {
        image = std::make_unique<draw::ImageTarget>(w, h);
        Graficas().DestinoGrafico = image.get();
        PreparePicture(*image);
        image->setRecording(true);
        image->clearRecord();
        return *image;
    }
    QList<draw::Primitive> of(draw::Kind k) const
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : Graficas().DestinoGrafico->recorded())
            if (p.kind == k)
                out.append(p);
        return out;
    }
    static qint32 c(int i) { return Parametros().ColoresGrafica.at(static_cast<size_t>(i)); }

    std::unique_ptr<draw::ImageTarget> image;
};

// A stage of n points in column 1 with the given values, cells 1 to n.
inline PuntosEtapa Etapa(const QList<double>& valores, const QList<qint32>& alarmas = {})
{
    PuntosEtapa p;
    const int n = static_cast<int>(valores.size());
    p.Dimensiona(n, 1);
    p.NumeraPosiciones();
    for (int i = 1; i <= n; ++i) {
        p.ValoresPunto(i, 1) = valores[i - 1];
        if (i - 1 < alarmas.size())
            p.AlarmasEtapa(i, 1) = alarmas[i - 1];
    }
    return p;
}

} // namespace vt::test
