#pragma once

// The audit trail viewer's logic: the caption, the two queries, the sort of
// the log by its headings, the filter bars, the export text and the reason
// given for a log entry. The viewer reads the trail; it changes no stored
// row (a reason for an entry becomes a new Log row).

#include "platform/grid/DataControl.h"

#include <QDialog>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;
class QPagedPaintDevice;
class QPushButton;

namespace vt {

namespace grid {
class TDBGrid;
}

// Language text 0 of section 67, two blanks and where the sheet lives:
// CarpetaHojas + BaseHoja on JET; ServidorBD "/" CatalogoBD on the SQL
// Server kinds, CatalogoBD "@" ServidorBD on Informix, ServidorBD "."
// CatalogoBD on Sybase.
QString CaptionAuditoria();

// The sort clause the log starts with each time the window loads.
QString OrdenLogInicial();

// The log's query with `orden` for the kind in TipoBD, the date as text
// in sFECHA.
QString ConsultaLog(const QString& orden);

// Every Audit row in N order, those without a date too (their sFecha is
// empty), the date as text in sFecha.
QString ConsultaAudit();

// The sort after a click on the heading of `columna` (sFECHA counts as
// FECHA): the direction turned over when the clause already names it,
// else that column ascending.
QString OrdenLogClic(const QString& orden, const QString& columna);

// One filter cell of a grid: its column, whether the field is a number
// (16- or 32-bit integer or double), a date, or other, and the typed text.
struct CeldaFiltro {
    enum class Tipo { Numero, Fecha, Texto };
    QString columna;
    Tipo tipo = Tipo::Texto;
    QString texto;
};

// The recordset filter of the cells whose text is neither blank nor "%",
// joined with " AND ": numbers "col = text", text fields a prefix match
// "col LIKE 'text%'", dates nothing. A text cell of exactly one character
// gets its "%" in the cell first.
QString FiltroGrid(QList<CeldaFiltro>& celdas);

// The export file the box proposes: RutaApp + "RA_Log_" or "RA_Audit_",
// the moment as yymmdd_hhmmss, and ".xls".
QString ArchivoExportacion(bool audit, double ahora);

// The delimited text of a grid: the headings first, one line per row,
// fields separated by a tab and each preceded by a blank; CR LF lines.
QString TextoExportacion(const QStringList& encabezados, const QList<QStringList>& filas);

// The action of the Log row that gives a reason for an earlier entry,
// naming it by its date, user and action.
QString AccionRazonDe(const QString& fecha, const QString& usuario, const QString& accion);

// A reason typed into the RAZON cell of a log entry: appended as a new Log
// row naming the entry; the entry itself is not rewritten.
void GuardaRazonEntrada(const QString& fecha, const QString& usuario, const QString& accion, const QString& razon);

// How the viewer shows a column of the log (audit false) or of the audit
// copies: width in twips, caption, centred, hidden.
struct ColumnaAuditoria {
    int ancho = 1440;
    QString caption;
    bool centro = false;
    bool oculta = false;
};
ColumnaAuditoria FormatoColumnaAuditoria(bool audit, const QString& campo);

// The viewer's layout for its outer size W x H in twips; the grids keep
// the heights given unless H is above 4800, when they share H - 2460.
struct DisenoAuditoria {
    QRectF lblLog, log, cmdPrint, cmdExport0, lblAudit, audit, cmdExport1;
};
DisenoAuditoria CalculaDisenoAuditoria(double W, double H, double altoLog, double altoAudit);

// The printed log's page header (in bold) and footer.
extern const QString EncabezadoImpresionLog;
extern const QString PieImpresionLog;

// The audit trail viewer of the open sheet: its Log above, the Audit
// copies of deleted rows below, each with a filter bar; the log sorts by a
// heading click, prints, and either grid exports to a delimited file.
class Auditoria : public QDialog {
    Q_OBJECT
public:
    explicit Auditoria(QWidget* parent = nullptr);
    ~Auditoria() override;

    QLabel* lblLog;
    QLabel* lblAudit;
    grid::TDBGrid* DBGrid1;
    grid::TDBGrid* DBGrid2;
    grid::DataControl Data1;
    grid::DataControl Data2;
    QPushButton* cmdPrint;
    std::array<QPushButton*, 2> cmdExport{};

    void Form_Load();
    // Each time the window becomes active.
    void Form_Activate();
    void FormatoGrid();
    void DBGrid1_HeadClick(int col);
    void DBGrid1_FilterChange();
    void DBGrid2_FilterChange();
    void cmdPrint_Click();
    void cmdExport_Click(int i);
    void Form_Resize();
    // The log as cmdPrint prints it, on any paged device.
    void ImprimeLog(QPagedPaintDevice* device);

    const QString& Orden() const { return orden_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void filtra(grid::TDBGrid* grid, grid::DataControl& data, const QString& donde);
    void formatea(grid::TDBGrid* grid, bool audit);
    void razonEscrita(int col, bool& cancel);

    QString orden_;
    bool cargado_ = false;
    bool trasCajaPropia_ = false;
    double altoLog_ = 0, altoAudit_ = 0;
};

} // namespace vt
