#include "catalogs/forms/VTCTxt.h"

#include "catalogs/BloquesTexto.h"
#include "catalogs/PasosCatalogo.h"
#include "catalogs/forms/GridCatalogo.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "dialogs/FormSupport.h"
#include "platform/LayerError.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Strings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace vt {

namespace {

constexpr const char* Consulta = "Select * from TEX order by TEXCLAVE";

// Whether a key press gives the text box a character: Backspace does (it
// marks the text changed), Delete and the moving keys do not.
bool DaCaracter(const QKeyEvent* k)
{
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        return true;
    if (k->key() == Qt::Key_Delete || k->text().isEmpty())
        return false;
    return k->text().at(0) != QChar(0x7f);
}

} // namespace

VTCTxt::VTCTxt(QWidget* parent) : VentanaCatalogo(parent)
{
    setObjectName(QStringLiteral("VTCTxt"));
    setModal(true);
    DBGrid1 = RejillaCatalogo(this, QStringLiteral("DBGrid1"), true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtLinea = new QPlainTextEdit(this);
    txtLinea->setObjectName(QStringLiteral("txtLinea"));
    QFont fijo = forms::FontOf(QStringLiteral("Courier New"), 8.25);
    fijo.setStyleHint(QFont::TypeWriter);
    fijo.setFixedPitch(true);
    txtLinea->setFont(fijo);
    txtLinea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLinea->installEventFilter(this);
    cmdGrabar = new QPushButton(this);
    cmdGrabar->setObjectName(QStringLiteral("cmdGrabar"));
    forms::PlaceTwips(DBGrid1, 120, 120, 2400, 5460);
    forms::PlaceTwips(Label1, 2640, 120, 6420, 285);
    forms::PlaceTwips(txtLinea, 2640, 420, 6420, 4680);
    forms::PlaceTwips(cmdGrabar, 2640, 5220, 3600, 360);
    setFixedSize(forms::Px(9180), forms::Px(5700));

    DBGrid1->RowColChange = [this](int, int) { DBGrid1_RowColChange(); };
    DBGrid1->BeforeUpdate = [this](bool& cancel) { DBGrid1_BeforeUpdate(cancel); };
    DBGrid1->DblClick = [this] { DBGrid1_DblClick(); };
    connect(cmdGrabar, &QPushButton::clicked, this, [this] { cmdGrabar_Click(); });
    // Text pasted or typed beyond what a block holds is cut at its end.
    connect(txtLinea, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtLinea->toPlainText();
        const QString cabe = CajaRecortada(t);
        if (cabe.size() == t.size())
            return;
        QTextCursor c = txtLinea->textCursor();
        const int pos = std::min(c.position(), int(cabe.size()));
        txtLinea->setPlainText(cabe);
        c = txtLinea->textCursor();
        c.setPosition(pos);
        txtLinea->setTextCursor(c);
    });
}

VTCTxt::~VTCTxt() = default;

void VTCTxt::Form_Load()
{
    setWindowTitle(LangText(0, 85));
    BotonGrabar(false);
    Label1->setText(LangText(55, 44));
}

void VTCTxt::BotonGrabar(bool pendiente)
{
    cmdGrabar->setText(pendiente ? LangText(16, 2) + u' ' + ClaveEditada : LangText(16, 2));
    cmdGrabar->setEnabled(pendiente);
}

void VTCTxt::Form_Activate()
{
    enlazando_ = true;
    filaCargada_ = -2;
    const bool hecho = EjecutaPasos(QStringLiteral("VTCTxt. Form_Activate."),
                                    {[this] { DBGrid1->ResetColumns(); },
                                     [this] {
                                         Data1.ConnectionString = Globales().CadenaConfig;
                                         Data1.RecordSource = QLatin1String(Consulta);
                                         Data1.Refresh();
                                         DBGrid1->setRecordset(Data1.Recordset());
                                     },
                                     [this] { ColumnasGrid(); },
                                     [this] {
                                         if (DBGrid1->model()->dataRows() > 0)
                                             DBGrid1->setCurrentCell(0, 0);
                                     }},
                                    Trato({errcat::UsoNulo}));
    enlazando_ = false;
    // Rows of an earlier query are not shown as if they were read now.
    if (!hecho && !Data1.Recordset().isOpen())
        DBGrid1->setRecordset(db::Recordset());
    if (hecho && DBGrid1->model()->dataRows() > 0)
        DBGrid1_RowColChange();
}

TratoPasos VTCTxt::Trato(const QList<qint64>& salta)
{
    TratoPasos trato;
    trato.salta = salta;
    trato.otraVez = true;
    return trato;
}

void VTCTxt::ColumnasGrid()
{
    const db::Recordset& rs = Data1.Recordset();
    if (!rs.isOpen())
        return;
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        grid::GridColumn& col = DBGrid1->column(c);
        if (c == 0) {
            const qint64 ancho = rs.field(0).DefinedSize();
            col.widthTwips = 1650;
            col.caption = LangText(8, 44) + QStringLiteral(" (") + vb::CStr(double(ancho)) + u')';
            col.dataWidth = int(ancho);
        } else {
            col.visible = false;
        }
    }
    DBGrid1->columnsChanged();
}

QString VTCTxt::ClaveActual() const
{
    const int fila = DBGrid1->Row();
    if (fila < 0 || fila >= DBGrid1->model()->dataRows() || DBGrid1->columnCount() == 0)
        return QString();
    return DBGrid1->model()->value(fila, 0).toString();
}

void VTCTxt::DBGrid1_RowColChange()
{
    if (enlazando_)
        return;
    const int fila = DBGrid1->Row();
    // A move to another column of the same row changes no block.
    if (fila == filaCargada_)
        return;
    EjecutaPasos(QStringLiteral("VTCTxt. DBGrid1_RowColChange."),
                 {[this] {
                      if (Pendiente())
                          PreguntaGrabar();
                  },
                  [this] {
                      Modificado = false;
                      ClaveEditada.clear();
                      BotonGrabar(false);
                      filaCargada_ = DBGrid1->Row();
                  },
                  [this] { Label1->setText(LangText(55, 44) + u' ' + ClaveActual()); }, [this] { CargaTexto(); }},
                 Trato({errcat::UsoNulo, errcat::Automatizacion, errcat::SinFilaActual}));
}

void VTCTxt::CargaTexto()
{
    const int fila = DBGrid1->Row();
    if (fila < 0 || fila >= DBGrid1->model()->dataRows())
        return;
    const db::Recordset& rs = DBGrid1->model()->recordset();
    QVariantList cols;
    for (int i = 1; i < rs.FieldCount(); ++i)
        cols << DBGrid1->model()->value(fila, i);
    // The box may show the block already (read back after its save): laying
    // the same text out again would only move the cursor to its start.
    const QString texto = TextoCaja(TextoDeRebanadas(cols));
    if (texto != txtLinea->toPlainText())
        txtLinea->setPlainText(texto);
}

bool VTCTxt::PreguntaGrabar()
{
    if (ui::MsgBox(LangText(64, 44), ui::Buttons::YesNo, ui::Icon::Exclamation, LangText(0, 85)) != ui::Answer::Yes)
        return true;
    // A save that fails is tried once more, as the operator would.
    return Graba() || Graba();
}

bool VTCTxt::Graba()
{
    vb::HourglassPointer reloj;
    // The saves share one connection beside the grid's, opened by the first:
    // opening the catalog reads its whole schema again.
    if (!con_.isOpen() && !OpenDBOK(Globales().CadenaConfig, con_, true))
        return false;
    try {
        GrabaBloque(con_, ClaveEditada, TextoGuardado(txtLinea->toPlainText()));
    } catch (const LayerError& e) {
        // A lost connection is opened anew by the next save.
        con_.Close();
        ReportError(QStringLiteral("VTCTxt. Graba."), ToErrorInfo(e));
        return false;
    }
    // The grid shows the stored slices; it stays on the block it was on,
    // which the rows read anew in key order may have moved.
    const QString actual = ClaveActual();
    const bool nuevaFila = DBGrid1->onNewRowLine();
    enlazando_ = true;
    try {
        Data1.Recordset().Requery();
        DBGrid1->Refresh();
    } catch (const LayerError& e) {
        ReportError(QStringLiteral("VTCTxt. Graba."), ToErrorInfo(e));
    }
    grid::GridModel* m = DBGrid1->model();
    if (nuevaFila && m->allowAddNew())
        DBGrid1->setCurrentCell(int(m->dataRows()), 0);
    for (int r = 0; !nuevaFila && r < m->dataRows(); ++r)
        if (m->value(r, 0).toString() == actual) {
            DBGrid1->setCurrentCell(r, 0);
            break;
        }
    filaCargada_ = DBGrid1->Row();
    enlazando_ = false;
    return true;
}

void VTCTxt::cmdGrabar_Click()
{
    if (!Pendiente())
        return;
    // A failed save keeps the text pending: Graba has told why.
    if (!Graba())
        return;
    Modificado = false;
    BotonGrabar(false);
}

void VTCTxt::txtLinea_KeyPress()
{
    Modificado = true;
    ClaveEditada.clear();
    const QString clave = ClaveActual();
    if (clave.isEmpty()) {
        BotonGrabar(false);
        return;
    }
    ClaveEditada = clave;
    BotonGrabar(true);
}

void VTCTxt::DBGrid1_BeforeUpdate(bool& cancel)
{
    const QString clave = DBGrid1->PendingValue().toString();
    const qsizetype pos = PrimerRechazado(clave, ConjuntoClaveGuion(), true);
    if (pos < 0)
        return;
    ui::MsgBox(AvisoRechazo(clave[pos], LangText(66, 44), clave), ui::Buttons::Ok, ui::Icon::Exclamation);
    cancel = true;
}

void VTCTxt::DBGrid1_DblClick()
{
    const QString clave = ClaveActual();
    if (clave.isEmpty())
        return;
    for (QLineEdit* caja : Destino.txtInfo)
        if (caja && vb::Trim(caja->text()).isEmpty()) {
            caja->setText(clave);
            return;
        }
}

bool VTCTxt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtLinea && event->type() == QEvent::KeyPress && DaCaracter(static_cast<QKeyEvent*>(event)))
        txtLinea_KeyPress();
    return VentanaCatalogo::eventFilter(watched, event);
}

void VTCTxt::reject()
{
    // Closing (the frame's button or Escape) asks for a pending change as a
    // row change does; a Yes whose save fails keeps the window open.
    if (Pendiente()) {
        if (!PreguntaGrabar())
            return;
        Modificado = false;
        ClaveEditada.clear();
        BotonGrabar(false);
    }
    VentanaCatalogo::reject();
}

} // namespace vt
