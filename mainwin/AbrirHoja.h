#pragma once

// What the opening of a data sheet decides without a window: the grid's
// record source (with the row limit of LastRows.omx), the menus and buttons
// the user's rights allow on the sheet, and the instrument ports the
// opening closes. The customer profile it reads is core's.

#include "core/config/PerfilCliente.h"
#include "core/security/Seguridad.h"
#include "sheet/InstrumentPorts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {


// The first comma-separated item of LastRows.omx in the configuration
// folder itself (a user's copy is never read); none when the file is absent.
std::optional<QString> PrimerItemLastRows();
// NoInsertRows.omx, the user's copy first.
bool HayNoInsertRows();

struct FuenteHoja {
    QString sql;
    // The LastRows.omx item that is neither a date nor a count above 0;
    // the sheet then loads every row and the operator is told once.
    QString itemNoEntendido;
};

// "Select <columnas> from <tabla> order by Fecha,N", or the rows the
// LastRows item allows: from a date on, the last n by date, or on a union
// sheet (which cannot count its rows) those since 2020-01-01.
FuenteHoja FuenteHojaDatos(const QString& columnas, const QString& tabla, const QString& tipoBD, bool esUnion,
                           const std::optional<QString>& itemLastRows);

struct EntradaDerechosHoja {
    DerechosUsuarioT derechos;
    QString usuRepor;
    QString usuGrafi;
    qint16 rDeReRe = 0;
    QString tipoBD;
    bool esUnion = false;
    bool noInsertRows = false;
    int botonesGrafica = 30;
};

// Enabled (menus) or visible (buttons) state of each control the opening
// sets, by the control's name; the chart items as "MGrafUsu<i>" and
// "BotonGraf<i>".
QHash<QString, bool> DerechosHoja(const EntradaDerechosHoja& e);


// Ports that only record what was asked of them (tests of the sheet opening
// and the capture path, where no instrument is attached).
class RecordingPorts : public InstrumentPorts {
public:
    void closeAll() override { calls << QStringLiteral("closeAll"); }
    void openForColumn(int column) override { calls << QStringLiteral("open %1").arg(column); }
    void close(int port) override { calls << QStringLiteral("close %1").arg(port); }
    void write(int port, const QByteArray& b) override { calls << QStringLiteral("write %1 %2").arg(port).arg(QString::fromLatin1(b)); }
    void pulseDTR(int port) override { calls << QStringLiteral("dtr %1").arg(port); }
    void requestReading(int column) override { calls << QStringLiteral("read %1").arg(column); }
    bool isOpen(int) const override { return false; }
    QString tag(int) const override { return QString(); }
    QString settings(int) const override { return QString(); }
    QStringList calls;
};

} // namespace vt
