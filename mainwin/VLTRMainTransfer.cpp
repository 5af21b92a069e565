// The main window's data menu items that move rows in and out of the open
// sheet: export, clipboard and CSV import, import from other
// installations' sheet files, and the backup.

#include "mainwin/VLTRMain.h"

#include "core/formats/Caracteristicas.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Strings.h"
#include "sheet/forms/Export.h"
#include "sheet/forms/Import.h"
#include "sheet/forms/ImportCSV.h"
#include "sheet/forms/ImpoArch.h"
#include "sheet/forms/Respaldo.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace vt {

namespace {

constexpr int kCampoN = 0;

// A format with a computed column has them recalculated after an import,
// over the range the user then chooses.
bool HayColumnaCalculada()
{
    const ArregloCaracteristicas& c = Globales().Caracteristicas;
    for (int i = 1; i < c.size(); ++i)
        if (vb::Trim(c[i].ModoCaptura) == QLatin1String("C"))
            return true;
    return false;
}

} // namespace

void VLTRMain::ConectaTransfer()
{
    const std::pair<const char*, void (VLTRMain::*)()> items_[] = {
        {"MExport", &VLTRMain::MExport_Click},   {"MImpPorta", &VLTRMain::MImpPorta_Click},
        {"MImpCSV", &VLTRMain::MImpCSV_Click},   {"MImpArch", &VLTRMain::MImpArch_Click},
        {"MRespaldo", &VLTRMain::MRespaldo_Click},
    };
    for (const auto& [nombre, handler] : items_)
        if (QAction* a = items.value(QLatin1String(nombre)))
            connect(a, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
}

QString VLTRMain::TituloColumnaActual() const
{
    const EstadoGlobal& g = Globales();
    const int col = Table2->Col();
    switch (col) {
    case 1: return LangText(45, 0);
    case 2: return LangText(47, 0);
    case 3: return LangText(48, 0);
    default:
        break;
    }
    if (col > 5 && col - 5 < g.Caracteristicas.size())
        return vb::Trim(g.Caracteristicas[col - 5].ClaveCar);
    return QString();
}

qint32 VLTRMain::NInicialImportacion() const
{
    const grid::GridModel* m = Table2->model();
    if (Table2->onNewRowLine() || Table2->Row() < 0) {
        // The row after the last one the sheet holds.
        const int filas = m->dataRows();
        return filas > 0 ? qint32(const_cast<grid::GridModel*>(m)->value(filas - 1, kCampoN).toLongLong()) + 1 : 1;
    }
    return qint32(const_cast<grid::GridModel*>(m)->value(Table2->Row(), kCampoN).toLongLong());
}

void VLTRMain::RefrescaTrasTransfer(qint32 nFinal)
{
    Data2.Refresh();
    Seleccion().HojaDatos = Data2.Recordset();
    ++Seleccion().CambiosHoja;
    Table2->setRecordset(Data2.Recordset());
    InitTabla();
    db::Recordset& rs = Data2.Recordset();
    if (rs.RecordCount() <= 0)
        return;
    if (nFinal > 0) {
        rs.Find(QStringLiteral("N=") + NumberText(nFinal), 0, db::SearchDirection::Forward, db::adbookmark::First);
        if (!rs.Eof()) {
            Table2->setRow(int(rs.AbsolutePosition()) - 1);
            return;
        }
    }
    rs.MoveLast();
    Table2->setRow(int(rs.RecordCount()) - 1);
}

void VLTRMain::MExport_Click()
{
    EstadoGlobal& g = Globales();
    EstadoSeleccion& s = Seleccion();
    s.ClonHojaDatos = Data2.Recordset().Clone();
    Export d(this);
    const EstadoPrincipal& p = Principal();
    const auto idioma = std::size_t(std::clamp(g.IdiomaActual, 1, 7));
    std::array<QString, 8> formato;
    LeeFormato(g.FormatoActual, formato);
    d.Encabezado = {p.DescEstacion[idioma], p.DescMaquina[idioma], formato[idioma], p.DescProducto[idioma]};
    d.Form_Load(Table2->Col());
    d.exec();
    s.ClonHojaDatos = db::Recordset();
}

void VLTRMain::MImpPorta_Click()
{
    // The text typed into a cell is stored before the rows are written.
    Table2->commitPendingEdit();
    Import d(this);
    d.Destino = DestinoImportacion{Data2.Recordset(), Data2.Connection(), Table2->Col(), NInicialImportacion()};
    d.Form_Load(TituloColumnaActual(), QGuiApplication::clipboard()->text());
    d.exec();
    if (!d.FinalOK)
        return;
    RefrescaTrasTransfer(0);
    if (HayColumnaCalculada())
        MRecalc_Click();
}

void VLTRMain::MImpCSV_Click()
{
    Table2->commitPendingEdit();
    ImportCSV d(this);
    d.Destino = DestinoImportacion{Data2.Recordset(), Data2.Connection(), Table2->Col(), NInicialImportacion()};
    d.Form_Load(TituloColumnaActual());
    d.exec();
    RefrescaTrasTransfer(0);
    if (HayColumnaCalculada())
        MRecalc_Click();
}

void VLTRMain::MImpArch_Click()
{
    // The open sheet may be one of the targets, and is read anew afterwards.
    Table2->commitPendingEdit();
    ImpoArch d(this);
    d.Form_Load();
    d.exec();
    RefrescaTrasTransfer(0);
}

void VLTRMain::MRespaldo_Click()
{
    Respaldo d(this);
    d.Form_Load();
    d.exec();
}

} // namespace vt
