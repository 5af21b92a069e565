#pragma once

// The sample plant's sheet DIMEN open with the window's own ports, port 1
// on one end of a pseudo-terminal pair and the serial ports switched on:
// the fixture of the tests of an instrument behind a column of the grid.

#include "core/kinds/CamposHoja.h"
#include "mainwin/common/HojaMuestra.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/instrumentos/ParPty.h"

#include <QAction>

namespace vt::test {

class HojaInstrumento : public HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(par.ok());
        w->ConectaInstrumentos();
        puertos = w->PuertosReales();
        ASSERT_NE(puertos, nullptr);
        puertos->RutaDispositivo = [this](int) { return par.a; };
        abre();
        if (HasFatalFailure())
            return;
        QAction* serial = w->items.value(QStringLiteral("MSerial"));
        ASSERT_NE(serial, nullptr);
        EXPECT_TRUE(serial->isEnabled()) << "the operator can switch the ports on";
        serial->setChecked(true);
        filasAntes = rs().RecordCount();
    }
    RegCaracteristica& car(int i) { return Globales().Caracteristicas[i]; }
    db::Recordset& rs() { return w->Data2.Recordset(); }
    QVariant celda(qint64 fila, int caracteristica) { return rs().valueAt(fila + 1, CampoCaracteristica(caracteristica)); }

    ParPty par;
    PuertosInstrumento* puertos = nullptr;
    qint64 filasAntes = 0;  // the sheet's rows once open
};

} // namespace vt::test
