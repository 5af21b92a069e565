/*
 * Fills a 10 by 3 table with values from a serial tester and, on saving, packs it into one
 * fixed-width string for the caller. Form_Load splits the limits, opens the port and resets the
 * counters. Comm_OnComm then feeds linea_ character by character, and each value it yields goes to
 * the next row of its own column, in red when outside the limits. cmdGrabar_Click accepts a full
 * table and no other, while cmdVaciar_Click empties it to start again. Closing goes through done,
 * which releases the port.
 */
#include "sheet/forms/PreCaptura.h"

#include "core/Utilidades.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Cp1252.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "sheet/PuertosCaptura.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSerialPort>
#include <QTableWidget>

namespace vt {

using forms::PlaceTwips;

namespace {
constexpr int kFilas = 10, kColumnas = 3;
} // namespace

PreCaptura::PreCaptura(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PreCaptura"));
    setModal(true);
    setFixedSize(forms::Px(3900), forms::Px(4500));
    FlexGrid1 = new QTableWidget(kFilas, kColumnas, this);
    FlexGrid1->setObjectName(QStringLiteral("FlexGrid1"));
    FlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    FlexGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FlexGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FlexGrid1->verticalHeader()->setFixedWidth(forms::Px(270));
    FlexGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FlexGrid1->verticalHeader()->setDefaultSectionSize(forms::Px(300));
    for (int c = 0; c < kColumnas; ++c)
        FlexGrid1->setColumnWidth(c, forms::Px(990));
    for (int r = 0; r < kFilas; ++r)
        for (int c = 0; c < kColumnas; ++c) {
            // QTableWidget::item returns null for a cell that was not given an item. Pintar,
            // cmdVaciar_Click and cmdGrabar_Click use the result unchecked, so the whole table is
            // filled here and later code changes the items without removing them.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            FlexGrid1->setItem(r, c, item);
        }
    PlaceTwips(FlexGrid1, 120, 120, 3660, 3480);
    cmdVaciar = new QPushButton(QStringLiteral("Vaciar"), this);
    cmdVaciar->setObjectName(QStringLiteral("cmdVaciar"));
    PlaceTwips(cmdVaciar, 120, 3780, 1500, 450);
    cmdGrabar = new QPushButton(QStringLiteral("Grabar"), this);
    cmdGrabar->setObjectName(QStringLiteral("cmdGrabar"));
    PlaceTwips(cmdGrabar, 2280, 3780, 1500, 450);
    connect(cmdVaciar, &QPushButton::clicked, this, &PreCaptura::cmdVaciar_Click);
    connect(cmdGrabar, &QPushButton::clicked, this, &PreCaptura::cmdGrabar_Click);
    Comm = new QSerialPort(this);
    connect(Comm, &QSerialPort::readyRead, this, &PreCaptura::Comm_OnComm);
}

PreCaptura::~PreCaptura()
{
    if (Comm->isOpen())
        Comm->close();
}

QColor PreCaptura::ColorFuera()
{
    return QColor(223, 0, 0);
}

void PreCaptura::Form_Load()
{
    setWindowTitle(QStringLiteral("PreCaptura ") + Instru);
    // Emptied at load, so a window closed without saving cannot hand back the table of an earlier
    // run.
    Matriz.clear();
    descargado_ = false;
    for (int k = 1; k <= kColumnas; ++k) {
        // Each column takes 20 characters, lower limit first: for k = 2 the lower is read at
        // position 20 and the upper at 30. The arrays are indexed by column number from 1, and
        // element 0 is unused.
        inf_[std::size_t(k)] = vb::Val(SpecLimits.mid(20 * (k - 1), 10));
        sup_[std::size_t(k)] = vb::Val(SpecLimits.mid(20 * (k - 1) + 10, 10));
    }
    AbrirComm();
    cuenta_.fill(0);
    linea_ = {};
    FlexGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Dureza"), QStringLiteral("Diámetro"), QStringLiteral("Espesor")});
    QStringList numeros;
    for (int r = 1; r <= kFilas; ++r)
        numeros << vb::CStr(r);
    FlexGrid1->setVerticalHeaderLabels(numeros);
}

void PreCaptura::Muestra()
{
    Form_Load();
    exec();
}

bool PreCaptura::AbrirComm()
{
    Comm->setProperty("Tag", Instru);
    return AbrirCommSerie(*Comm, Puerto, Params, 16000, objectName(), RutaDispositivo);
}

void PreCaptura::Comm_OnComm()
{
    // The port is read before the instrument is checked, so data from any other instrument is
    // drained and dropped.
    const QString texto = cp1252::decode(Comm->readAll());
    if (Instru != QLatin1String("SOTAXP"))
        return;
    for (const QChar c : texto) {
        bool desborde = false;
        for (const ValorTableta& v : linea_.Recibe(c, &desborde)) {
            // Each column keeps its own count, so the columns may fill at different speeds. The
            // column must lie within cuenta_'s four elements, as it is used here before Pintar
            // checks it.
            const int n = ++cuenta_[std::size_t(v.columna)];
            Pintar(n, v.columna, v.valor);
        }
        if (desborde)
            ui::MsgBox(QStringLiteral("RS-232:COM %1. 1008:Buffer Desbordado.").arg(Puerto), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
    }
}

void PreCaptura::Pintar(int fila, int columna, double valor)
{
    // An eleventh value in a column arrives with row 11: it beeps, is counted in Pitidos and is
    // dropped, leaving the ten already shown.
    if (fila < 1 || fila > kFilas || columna < 1 || columna > kColumnas) {
        ++Pitidos;
        forms::Beep();
        return;
    }
    QTableWidgetItem* item = FlexGrid1->item(fila - 1, columna - 1);
    item->setText(vb::CStr(valor));
    // The limits themselves are inside: with 95 and 105, the values 95 and 105 keep the normal
    // colour and 105.1 turns red.
    const bool fuera = valor < inf_[std::size_t(columna)] || valor > sup_[std::size_t(columna)];
    item->setForeground(fuera ? QBrush(ColorFuera()) : QBrush());
}

void PreCaptura::cmdVaciar_Click()
{
    Matriz.clear();
    // With the counts at zero, the next value of each column goes to row 1 again; otherwise a full
    // table would go on refusing values after being emptied.
    cuenta_.fill(0);
    for (int r = 0; r < kFilas; ++r)
        for (int c = 0; c < kColumnas; ++c) {
            FlexGrid1->item(r, c)->setText(QString());
            FlexGrid1->item(r, c)->setForeground(QBrush());
        }
}

void PreCaptura::cmdGrabar_Click()
{
    // Built apart from Matriz, so an empty cell found halfway leaves Matriz untouched and the
    // window open.
    QString m;
    for (int r = 0; r < kFilas; ++r)
        for (int c = 0; c < kColumnas; ++c) {
            const QString t = FlexGrid1->item(r, c)->text();
            if (t.isEmpty()) {
                ui::MsgBox(QStringLiteral("Matriz incompleta"), ui::Buttons::Ok, ui::Icon::Exclamation);
                return;
            }
            // Ten characters a cell, row by row, make 300 in all. Counting from 0, cell (r, c)
            // starts at 10 * (3r + c), so row 1, column 2 is at 50.
            m += AjustaIzquierda(t, 10);
        }
    Matriz = m;
    accept();
}

void PreCaptura::Form_Unload()
{
    if (Comm->isOpen())
        Comm->close();
}

void PreCaptura::done(int r)
{
    if (!descargado_) {
        // Raised before unloading so that the port is released once per load; Form_Load lowers it
        // again.
        descargado_ = true;
        Form_Unload();
    }
    QDialog::done(r);
}

} // namespace vt
