#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// The instrument ports of the main window (serial ports and sockets 1 to 8),
// as the sheet opening, the capture path and the footer use them.
class InstrumentPorts {
public:
    virtual ~InstrumentPorts() = default;
    virtual void closeAll() = 0;
    // Opens the port of the instrument of grid column `column`.
    virtual void openForColumn(int column) = 0;
    virtual void close(int port) = 0;
    virtual void write(int port, const QByteArray& bytes) = 0;
    virtual void pulseDTR(int port) = 0;
    virtual void requestReading(int column) = 0;
    virtual bool isOpen(int port) const = 0;
    virtual QString tag(int port) const = 0;
    virtual QString settings(int port) const = 0;
};

} // namespace vt
