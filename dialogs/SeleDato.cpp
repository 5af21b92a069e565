/*
 * Carries the data selection from the chart parameters and the shared selection state into a modal
 * dialog, and back when the user accepts. The constructor builds and connects the widgets;
 * showEvent runs Form_Load, which fills them, so the caller sets the public members before
 * showing. Characteristics can be chosen as text in txtColu or as ticks in lstColumns: the tag
 * property of bOK records which was edited last, and bOK_Click stores that one. While the dialog
 * itself fills or ticks the list, cargado_ and cargando_ keep the signals from changing that tag.
 */
#include "dialogs/SeleDato.h"

#include "core/selection/EstadoSeleccion.h"
#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

using forms::Caption;

namespace {

QDateTimeEdit* picker(QWidget* parent, const char* name)
{
    auto* d = new QDateTimeEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("d/MM/yyyy H:mm:ss"));   // Qt form: the picker's own display
    d->setCalendarPopup(true);
    return d;
}

// The system's empty date (0) offers today to choose from, not 30/12/1899:
// the start of the day for a period's start, its end for a period's end.
QDateTime FechaParaElegir(double fecha, bool fin)
{
    // A stored date of 0 as the end of a period is offered as today at 23:59:59, as the start as
    // today at 0:00; any other value is shown as stored.
    if (fecha != 0)
        return vb::FromDate(fecha);
    const QDate hoy = QDate::currentDate();
    return fin ? QDateTime(hoy, QTime(23, 59, 59)) : QDateTime(hoy, QTime(0, 0));
}

QLineEdit* box(QWidget* parent, const char* name, int largo)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setMaxLength(largo);
    return t;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // As wide as its longest entry ("Mismo periodo-99"), never cut.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Applies no limits of its own: bOK_Click raises the result to the minimum of the field, 1 for a
// sample number and 2 for subgroups.
qint32 numero(const QLineEdit* t)
{
    return qint32(vb::Val(t->text()));
}

} // namespace

// The inputs are created before the frames are laid out, because marco places them in the grids.
// Captions and values are left to Form_Load, so they follow the state at the moment of showing.
SeleDato::SeleDato(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SeleDato"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    main->addLayout(fila);

    frDesde = new QGroupBox(this);
    frHasta = new QGroupBox(this);
    MnumI = box(this, "MnumI", 7);
    MNumF = box(this, "MNumF", 7);
    dtpFecI = picker(this, "dtpFecI");
    dtpFecF = picker(this, "dtpFecF");
    txtSDSg = box(this, "txtSDSg", 4);
    txtSHSG = box(this, "txtSHSG", 4);
    cboSDC1 = combo(this, "cboSDC1");
    cboSDC2 = combo(this, "cboSDC2");
    cboSHC1 = combo(this, "cboSHC1");
    cboSHC2 = combo(this, "cboSHC2");
    cboColD = combo(this, "cboColD");
    cboColH = combo(this, "cboColH");

    // Each frame: the eight options with the input beside the one it serves.
    auto marco = [this](QGroupBox* fr, std::array<QRadioButton*, 8>& op, const char* nombre, QWidget* num,
                        QWidget* fecha, QWidget* sg, const QString& dir, QWidget* c1, QWidget* c2, QWidget* col) {
        auto* g = new QGridLayout(fr);
        for (int i = 0; i < 8; ++i) {
            // The frame is the parent of its eight options, which makes them exclusive within that
            // frame: a choice in opDesde leaves opHasta alone.
            op[i] = new QRadioButton(fr);
            op[i]->setObjectName(QLatin1String(nombre) + vb::CStr(i));
            g->addWidget(op[i], i, 0);
            connect(op[i], &QRadioButton::toggled, this, [this] { opciones_Click(); });
        }
        // The grid row of an input is the index of the option it serves: 0 sample number, 1 date,
        // 5 subgroups, 6 period, 7 column. opciones_Click uses the same indexes, so moving an
        // option means changing both places.
        g->addWidget(num, 0, 1);
        g->addWidget(fecha, 1, 1, 1, 3);
        g->addWidget(sg, 5, 1);
        auto* l = new QLabel(dir, fr);
        l->setObjectName(QLatin1String(nombre) + QStringLiteral("Dir"));
        g->addWidget(l, 5, 2);
        g->addWidget(c1, 6, 1);
        g->addWidget(c2, 6, 2);
        auto* del6 = new QLabel(Caption(10, 48, QStringLiteral("del cursor")), fr);
        g->addWidget(del6, 6, 3);
        auto* mismo = new QLabel(Caption(11, 48, QStringLiteral("Mismo(a)")), fr);
        g->addWidget(mismo, 7, 1);
        g->addWidget(col, 7, 2);
        auto* del7 = new QLabel(Caption(10, 48, QStringLiteral("del cursor")), fr);
        g->addWidget(del7, 7, 3);
    };
    marco(frDesde, opDesde, "opDesde", MnumI, dtpFecI, txtSDSg, Caption(8, 48, QStringLiteral("atrás")), cboSDC1,
          cboSDC2, cboColD);
    marco(frHasta, opHasta, "opHasta", MNumF, dtpFecF, txtSHSG, Caption(14, 48, QStringLiteral("adelante")), cboSHC1,
          cboSHC2, cboColH);
    fila->addWidget(frDesde);
    fila->addWidget(frHasta);

    auto* fila2 = new QHBoxLayout;
    main->addLayout(fila2);
    opFecha2 = new QCheckBox(this);
    opFecha2->setObjectName(QStringLiteral("opFecha2"));
    dtpFecI2 = picker(this, "dtpFecI2");
    dtpFecF2 = picker(this, "dtpFecF2");
    fila2->addWidget(opFecha2);
    fila2->addWidget(dtpFecI2);
    fila2->addWidget(dtpFecF2);

    auto* fila3 = new QGridLayout;
    main->addLayout(fila3);
    lblFiltro = new QLabel(this);
    txtFiltro = box(this, "txtFiltro", 100);
    lblColumnas = new QLabel(this);
    lstColumns = new QListWidget(this);
    lstColumns->setObjectName(QStringLiteral("lstColumns"));
    txtColu = box(this, "txtColu", 40);
    fila3->addWidget(lblFiltro, 0, 0);
    fila3->addWidget(txtFiltro, 0, 1, 1, 2);
    fila3->addWidget(lblColumnas, 1, 0);
    fila3->addWidget(lstColumns, 1, 1, 2, 1);
    fila3->addWidget(txtColu, 1, 2);

    frNivel = new QGroupBox(this);
    auto* nv = new QVBoxLayout(frNivel);
    // Built from 3 down to 1, so the critical level stands on top. Element 0 of chkNivel stays
    // null, which is why the loops over the levels start at 1.
    for (int nivel = 3; nivel >= 1; --nivel) {
        chkNivel[nivel] = new QCheckBox(frNivel);
        chkNivel[nivel]->setObjectName(QStringLiteral("chkNivel") + vb::CStr(nivel));
        nv->addWidget(chkNivel[nivel]);
        connect(chkNivel[nivel], &QCheckBox::toggled, this, [this, nivel] { chkNivel_Click(nivel); });
    }
    fila3->addWidget(frNivel, 2, 2);

    auto* fila4 = new QHBoxLayout;
    main->addLayout(fila4);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    bOK = new QPushButton(this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    fila4->addWidget(Check1);
    fila4->addStretch();
    fila4->addWidget(bOK);

    connect(bOK, &QPushButton::clicked, this, [this] { bOK_Click(); });
    // textEdited reports what the user types and not setText, so the texts loaded by Form_Load
    // trigger neither this handler nor the tag change of txtColu below.
    connect(txtFiltro, &QLineEdit::textEdited, this, [this] { txtFiltro_Change(); });
    connect(txtColu, &QLineEdit::textEdited, this, [this] { bOK->setProperty("tag", QStringLiteral("TxtRules")); });
    // A tick by the user makes the list the source of the column selection. Form_Load and
    // chkNivel_Click also change ticks, and the two flags filter those out.
    connect(lstColumns, &QListWidget::itemChanged, this, [this] {
        if (cargado_ && !cargando_)
            bOK->setProperty("tag", QStringLiteral("ListBoxRules"));
    });
    for (QLineEdit* t : {MnumI, MNumF, txtSDSg, txtSHSG, txtFiltro, txtColu})
        t->installEventFilter(this);
}

void SeleDato::showEvent(QShowEvent* e)
{
    Form_Load();
    // The captions just set widen the dialog: take that size now, before the
    // dialog is centred and kept on the screen with it, or it is placed with
    // the narrow empty size and its right part (with "Aceptar") falls off.
    if (!e->spontaneous()) {
        layout()->activate();
        resize(size().expandedTo(sizeHint()));
    }
    QDialog::showEvent(e);
}

// The zero timer selects the text after the focus event and the mouse press that caused it have
// been handled; selecting at once would be undone when the press places the cursor. With t as
// context, the call is dropped if the box is destroyed first. The event itself is passed on.
bool SeleDato::eventFilter(QObject* o, QEvent* e)
{
    // A box gets its whole text selected with the focus.
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(o))
            QTimer::singleShot(0, t, [t] { t->selectAll(); });
    return QDialog::eventFilter(o, e);
}

void SeleDato::Form_Load()
{
    const auto& p = Parametros().ParamGrafica;
    auto& s = Seleccion();
    // Both flags hold until everything is filled: with cargado_ false the level boxes do not
    // rewrite the ticks, and with cargando_ true the new list items do not retag bOK.
    cargado_ = false;
    cargando_ = true;

    setWindowTitle(Caption(24, 48, QStringLiteral("Selección de datos")));
    frDesde->setTitle(Caption(0, 48, QStringLiteral("Desde: ")));
    frHasta->setTitle(Caption(1, 48, QStringLiteral("Hasta: ")));
    const std::array<QString, 8> desde = {
        Caption(2, 48, QStringLiteral("Muestra número")), Caption(3, 48, QStringLiteral("Fecha y hora ")),
        Caption(4, 48, QStringLiteral("1a. muestra de la columna")), Caption(5, 48, QStringLiteral("Cursor")),
        Caption(6, 48, QStringLiteral("Cursor módulo 1")), Caption(7, 48, QStringLiteral("Subgrupos")),
        Caption(9, 48, QStringLiteral("1a. muestra del ")), Caption(9, 48, QStringLiteral("1a. muestra del "))};
    const std::array<QString, 8> hasta = {
        desde[0], desde[1], Caption(12, 48, QStringLiteral("Última muestra de la columna")), desde[3],
        Caption(13, 48, QStringLiteral("Cursor módulo Tamaño de Subgrupo")), desde[5],
        Caption(22, 48, QStringLiteral("Última muestra del ")), Caption(22, 48, QStringLiteral("Última muestra del "))};
    for (int i = 0; i < 8; ++i) {
        opDesde[i]->setText(desde[i]);
        opHasta[i]->setText(hasta[i]);
    }
    opFecha2->setText(Caption(23, 48, QStringLiteral("ó Fecha y Hora")));
    lblFiltro->setText(Caption(140, 0, QStringLiteral("Filtro:")));
    lblColumnas->setText(Caption(141, 0, QStringLiteral("Columnas:")));
    Check1->setText(Caption(22, 0, QStringLiteral("Guardar")));
    bOK->setText(Caption(0, 2, QStringLiteral("Aceptar")));
    frNivel->setTitle(Caption(140, 44, QStringLiteral("Nivel Crítico")));
    chkNivel[1]->setText(Caption(141, 44, QStringLiteral("Menor")));
    chkNivel[2]->setText(Caption(142, 44, QStringLiteral("Mayor")));
    chkNivel[3]->setText(Caption(143, 44, QStringLiteral("Crítica")));

    opFecha2->setVisible(SegundaFecha);
    dtpFecI2->setVisible(SegundaFecha);
    dtpFecF2->setVisible(SegundaFecha);
    // Without a second range its controls are hidden and keep no loaded values; bOK_Click tests
    // the same member and leaves the stored second range alone.
    if (SegundaFecha) {
        opFecha2->setChecked(s.SegundoPeriodo);
        dtpFecI2->setDateTime(FechaParaElegir(p.FechaDesde2, false));
        dtpFecF2->setDateTime(FechaParaElegir(p.FechaHasta2, true));
    }

    // A stored mode outside 0 to 7 is brought to the nearest option, so 9 checks option 7 instead
    // of indexing past the array.
    opDesde[qBound(0, int(p.ModoDesde), 7)]->setChecked(true);
    opHasta[qBound(0, int(p.ModoHasta), 7)]->setChecked(true);
    // Checking an option that is already checked emits no toggled signal, so the enabled state is
    // applied here explicitly.
    opciones_Click();

    MnumI->setText(vb::CStr(p.MuestraDesde));
    MNumF->setText(vb::CStr(p.MuestraHasta));
    dtpFecI->setDateTime(FechaParaElegir(p.FechaDesde, false));
    dtpFecF->setDateTime(FechaParaElegir(p.FechaHasta, true));
    txtSDSg->setText(vb::CStr(p.SubgruposDesde));
    txtSHSG->setText(vb::CStr(p.SubgruposHasta));

    const QString mismo = Caption(15, 48, QStringLiteral("Mismo periodo"));
    // Form_Load runs again when the dialog is shown again, so the boxes are emptied first or their
    // entries would double.
    cboSDC1->clear();
    cboSHC1->clear();
    cboSDC1->addItem(mismo);
    cboSHC1->addItem(mismo);
    // The position of an entry is its number of periods: index 0 is the same period and index 12
    // reads "-12" or "+12". The index is loaded and stored directly as the quantity, so no entry
    // may be inserted before these.
    for (int i = 1; i <= 99; ++i) {
        cboSDC1->addItem(mismo + u'-' + vb::CStr(i));
        cboSHC1->addItem(mismo + u'+' + vb::CStr(i));
    }
    cboSDC1->setCurrentIndex(qBound(0, int(p.CantidadDesde), 99));
    cboSHC1->setCurrentIndex(qBound(0, int(p.CantidadHasta), 99));
    cboSDC2->clear();
    cboSHC2->clear();
    // The position in this array is the stored unit, 0 for minutes to 5 for years. Reordering it
    // would change the meaning of settings already stored.
    static const char* const unidades[] = {"Minuto", "Hora", "Día", "Semana", "Mes", "Año"};
    for (int i = 0; i < 6; ++i) {
        const QString u = Caption(16 + i, 48, QString::fromUtf8(unidades[i]));
        cboSDC2->addItem(u);
        cboSHC2->addItem(u);
    }
    cboSDC2->setCurrentIndex(qBound(0, int(p.UnidadDesde), 5));
    cboSHC2->setCurrentIndex(qBound(0, int(p.UnidadHasta), 5));
    // The entries came after the layout: the boxes take their width now.
    for (QComboBox* c : {cboSDC1, cboSHC1, cboSDC2, cboSHC2})
        c->setMinimumWidth(c->sizeHint().width());

    txtFiltro->setText(vb::Trim(Filtro));

    // A blank format takes the program's whole list of characteristics; otherwise the records come
    // from the format's columns. Everything below, and the later handlers, work on caract_ and not
    // on the global list.
    if (vb::Trim(Formato).isEmpty())
        caract_ = Globales().Caracteristicas;
    else
        LeeColumnasFormato(Formato, caract_);
    cboColD->clear();
    cboColH->clear();
    // Records are used from index 1. Those of type V or A, in either case of letter, are kept out
    // of the two column boxes but still appear in lstColumns.
    for (qsizetype i = 1; i < caract_.size(); ++i) {
        const QString t = vb::UCase(vb::Trim(caract_[i].TipoAnalisis));
        if (t != u"V" && t != u"A") {
            cboColD->addItem(caract_[i].ClaveCar);
            cboColH->addItem(caract_[i].ClaveCar);
        }
    }
    // findText gives -1 for a stored column that is not among the entries; the first entry is then
    // chosen.
    cboColD->setCurrentIndex(qMax(0, cboColD->findText(p.ColumnaDesde)));
    cboColH->setCurrentIndex(qMax(0, cboColH->findText(p.ColumnaHasta)));

    // This updates the shared selection already on loading, before the user accepts anything, and
    // the ticks below are read from it.
    s.CaractSelec = CamposSeleccion(caract_, p.ColumnasSel);
    lstColumns->clear();
    for (qsizetype i = 1; i < caract_.size(); ++i) {
        // Record i becomes row i - 1, numbered from 1 on screen. chkNivel_Click and bOK_Click
        // depend on this order, so the list must not be sorted.
        auto* it = new QListWidgetItem(vb::CStr(qint64(i)) + QStringLiteral(". ") + caract_[i].ClaveCar, lstColumns);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // The key is searched with its delimiters so that part of a longer key does not count: A1
        // is sought as "_A1?", which "_A12?" and "_BA1?" do not contain.
        it->setCheckState(s.CaractSelec.contains(u'_' + caract_[i].ClaveCar + u'?') ? Qt::Checked : Qt::Unchecked);
    }
    txtColu->setText(vb::Trim(p.ColumnasSel));
    // The text is the source until the user changes a tick or a level, so accepting an untouched
    // dialog keeps the column text as it was written.
    bOK->setProperty("tag", QStringLiteral("TxtRules"));

    // Set while cargado_ is still false: the stored levels show in their boxes without overriding
    // the ticks just made from the stored columns.
    for (int nivel = 1; nivel <= 3; ++nivel)
        chkNivel[nivel]->setChecked(s.NivelesCriticos[nivel] != 0);
    cargando_ = false;
    cargado_ = true;
}

// Options 2, 3 and 4 need no input and so enable nothing. Disabled inputs keep their values, and
// bOK_Click stores those too, so a later change of mode finds them again.
void SeleDato::opciones_Click()
{
    MnumI->setEnabled(opDesde[0]->isChecked());
    dtpFecI->setEnabled(opDesde[1]->isChecked());
    txtSDSg->setEnabled(opDesde[5]->isChecked());
    cboSDC1->setEnabled(opDesde[6]->isChecked());
    cboSDC2->setEnabled(opDesde[6]->isChecked());
    cboColD->setEnabled(opDesde[7]->isChecked());
    MNumF->setEnabled(opHasta[0]->isChecked());
    dtpFecF->setEnabled(opHasta[1]->isChecked());
    txtSHSG->setEnabled(opHasta[5]->isChecked());
    cboSHC1->setEnabled(opHasta[6]->isChecked());
    cboSHC2->setEnabled(opHasta[6]->isChecked());
    cboColH->setEnabled(opHasta[7]->isChecked());
}

// The level that changed does not matter, since the ticks are set again from all three boxes. With
// only level 3 checked, a record of criticality 2 that was ticked by hand loses its tick; records
// with a criticality outside 1 to 3 keep theirs.
void SeleDato::chkNivel_Click(int)
{
    if (!cargado_)
        return;
    // Silences itemChanged during the loop; the tag is set once at the end instead.
    cargando_ = true;
    for (qsizetype i = 1; i < caract_.size() && i <= lstColumns->count(); ++i) {
        const int nivel = caract_[i].Criticidad;
        if (nivel >= 1 && nivel <= 3)
            lstColumns->item(int(i - 1))->setCheckState(chkNivel[nivel]->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    cargando_ = false;
    lstColumns->scrollToTop();
    // Without this tag bOK_Click would store the text of txtColu and the new ticks would be lost.
    bOK->setProperty("tag", QStringLiteral("ListBoxRules"));
}

void SeleDato::txtFiltro_Change()
{
    AyudaFiltro(txtFiltro, caract_);
}

// Writes the fields first, then derives CaractSelec, then saves if asked, and closes last, so that
// the later steps see the new values.
void SeleDato::bOK_Click()
{
    auto& p = Parametros().ParamGrafica;
    auto& s = Seleccion();
    // The last sample is never below the first, and the first never below 1: entries 50 and 20 are
    // stored as 50 and 50, entries 0 and 20 as 1 and 20.
    qint32 ini = qMax(numero(MnumI), 1);
    qint32 fin = qMax(numero(MNumF), ini);
    p.MuestraDesde = ini;
    p.MuestraHasta = fin;
    p.FechaDesde = vb::ToDate(dtpFecI->dateTime());
    p.FechaHasta = vb::ToDate(dtpFecF->dateTime());
    if (SegundaFecha) {
        s.SegundoPeriodo = opFecha2->isChecked();
        // Unchecking the second period clears its flag but leaves its stored dates, which are
        // offered again next time.
        if (s.SegundoPeriodo) {
            p.FechaDesde2 = vb::ToDate(dtpFecI2->dateTime());
            p.FechaHasta2 = vb::ToDate(dtpFecF2->dateTime());
        }
    }
    for (int i = 0; i < 8; ++i) {
        if (opDesde[i]->isChecked())
            p.ModoDesde = qint16(i);
        if (opHasta[i]->isChecked())
            p.ModoHasta = qint16(i);
    }
    // Fewer than two subgroups are not accepted: an entry of 1 is stored as 2.
    p.SubgruposDesde = qMax(numero(txtSDSg), 2);
    p.SubgruposHasta = qMax(numero(txtSHSG), 2);
    p.CantidadDesde = qint16(cboSDC1->currentIndex());
    p.UnidadDesde = qint16(cboSDC2->currentIndex());
    p.CantidadHasta = qint16(cboSHC1->currentIndex());
    p.UnidadHasta = qint16(cboSHC2->currentIndex());
    p.ColumnaDesde = cboColD->currentText();
    p.ColumnaHasta = cboColH->currentText();

    // The filter goes back to the caller through the same member it came in by, not through the
    // parameters.
    Filtro = ReemplazaAlias(vb::Trim(txtFiltro->text()), caract_);

    for (int nivel = 1; nivel <= 3; ++nivel)
        s.NivelesCriticos[nivel] = chkNivel[nivel]->isChecked() ? 1 : 0;

    // Text and ticks are not kept in step with each other, so the last one edited decides: typing
    // after ticking stores the text, ticking after typing stores the list.
    if (bOK->property("tag").toString() == u"ListBoxRules") {
        QList<bool> marcadas;
        // One flag for each row, in row order, so flag 0 stands for record 1 of caract_.
        for (int i = 0; i < lstColumns->count(); ++i)
            marcadas << (lstColumns->item(i)->checkState() == Qt::Checked);
        p.ColumnasSel = TextoSeleccion(marcadas);
    } else {
        p.ColumnasSel = txtColu->text();
    }
    // Rebuilt from the text just stored, by the same call as on loading, so that both forms of the
    // selection agree whichever control it came from.
    s.CaractSelec = CamposSeleccion(caract_, p.ColumnasSel);

    if (Check1->isChecked())
        GuardaSele(DialConf::Pregunta());
    accept();
}

} // namespace vt
