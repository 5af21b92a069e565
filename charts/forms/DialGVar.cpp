/*
 * Builds and runs two modal option dialogs for control charts, plus the small functions that turn
 * typed text into stored settings. Each constructor only creates and wires the controls; showing
 * the dialog runs Form_Load, which fills them from the shared ParamGrafica, so callers set the
 * public fields before exec. The OK handlers normalise the texts, write them back to ParamGrafica,
 * optionally save them, and then accept. Both dialogs hand their horizontal scale frame to one
 * helper that works on their own control pointers. The subgroup size and stage go to the dialog's
 * fields in one dialog and to the selected characteristic in the other.
 */
#include "charts/forms/DialGVar.h"

#include "charts/forms/Weco.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/Utilidades.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace vt {

namespace {

// Caption section used when Texto gets none; a few calls pass 0, 2 or 57 for captions kept
// elsewhere.
constexpr int Seccion = 12;
// Letters LetraAgrupacion accepts as a stored grouping. The combo filled in DialGVar::Form_Load
// offers six of these seven, without S.
const QString LetrasAgrupacion = QStringLiteral("MWDTSHI");

// The design text is decoded as UTF-8 because many of the literals carry accents, such as
// "Límites".
QString Texto(int item, const char* diseno = "", int seccion = Seccion)
{
    return forms::Caption(item, seccion, QString::fromUtf8(diseno));
}

// Check boxes are stored as the letters "S" and "N"; both Form_Load methods compare against these
// same letters when reading them back.
QString SN(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }

using forms::Crea;

// The scale frame both dialogs share.
struct Escala {
    // The members are references to the dialog's pointer variables, not copies of the pointers, so
    // crea sets the dialog's own fields. An Escala owns nothing and is built afresh for each call
    // through EscalaDe.
    QGroupBox*& Frame4;
    QRadioButton*& EscF;
    QRadioButton*& EscR;
    QRadioButton*& EscA;
    QRadioButton*& EscC;
    QLineEdit*& EscFec;
    QLineEdit*& EscCol;
    QLabel*& Label4;
    QLineEdit*& txtPxGr;
    QLabel*& Label5;
    QLineEdit*& EscMarca;
    QCheckBox*& EscGri;

    // Assigns all twelve pointers, so it must run before anything connects or reads them. The four
    // radio buttons share Frame4 as parent, which makes Qt keep them mutually exclusive.
    void crea(QWidget* padre, int x, int y)
    {
        Frame4 = Crea<QGroupBox>(padre, x, y, 250, 190, QStringLiteral("Frame4"));
        EscF = Crea<QRadioButton>(Frame4, 10, 22, 100, 20, QStringLiteral("EscF"));
        EscR = Crea<QRadioButton>(Frame4, 10, 44, 100, 20, QStringLiteral("EscR"));
        EscA = Crea<QRadioButton>(Frame4, 10, 66, 100, 20, QStringLiteral("EscA"));
        EscC = Crea<QRadioButton>(Frame4, 10, 88, 100, 20, QStringLiteral("EscC"));
        EscFec = Crea<QLineEdit>(Frame4, 115, 22, 125, 20, QStringLiteral("EscFec"));
        // Matches the 13 characters that guarda stores in PEsc, so nothing typed is cut off on
        // saving.
        EscFec->setMaxLength(13);
        EscCol = Crea<QLineEdit>(Frame4, 115, 88, 40, 20, QStringLiteral("EscCol"));
        Label4 = Crea<QLabel>(Frame4, 10, 114, 168, 20, QStringLiteral("Label4"));
        txtPxGr = Crea<QLineEdit>(Frame4, 180, 114, 60, 20, QStringLiteral("txtPxGr"));
        Label5 = Crea<QLabel>(Frame4, 10, 138, 160, 20, QStringLiteral("Label5"));
        EscMarca = Crea<QLineEdit>(Frame4, 180, 138, 60, 20, QStringLiteral("EscMarca"));
        EscMarca->setMaxLength(4);
        EscGri = Crea<QCheckBox>(Frame4, 10, 162, 230, 20, QStringLiteral("EscGri"));
    }
    // Sets captions only, apart from the EscMarca default for `ewma`. Form_Load calls it before
    // carga, which then puts the stored values in the boxes.
    void textos(bool ewma)
    {
        Frame4->setTitle(Texto(10, "Escala Horizontal"));
        EscF->setText(Texto(11, "Fechas"));
        EscR->setText(Texto(12, "Relativa"));
        EscA->setText(Texto(13, "Absoluta"));
        EscC->setText(Texto(14, "Columna"));
        Label4->setText(Texto(27, "Puntos por gráfica"));
        Label5->setText(Texto(15, "Marcar cada"));
        EscGri->setText(Texto(16, "Malla Vertical"));
        if (ewma && EscMarca->text().isEmpty())
            EscMarca->setText(QStringLiteral("10"));
    }
    // Shows the stored scale. "A", "F" and "C" pick their button and any other TEsc, including an
    // empty one, picks EscR, mirroring the final else in guarda.
    void carga(const ParamGraficaT& p)
    {
        const QString t = p.TEsc;
        (t == QLatin1String("A")   ? EscA
         : t == QLatin1String("F") ? EscF
         : t == QLatin1String("C") ? EscC
                                   : EscR)
            ->setChecked(true);
        // PEsc is stored padded with blanks to 13 characters, so they are trimmed for editing.
        EscFec->setText(vb::Trim(p.PEsc));
        EscCol->setText(vb::CStr(int(p.ColumnaEscala)));
        txtPxGr->setText(vb::CStr(int(std::max<qint32>(p.PxGr, 0))));
        EscMarca->setText(vb::CStr(int(p.Tics)));
        // Needed here because setChecked does not emit clicked, so Esc_Click does not run while
        // the dialog is being filled.
        habilita();
    }
    // Only the box that belongs to the chosen scale can be edited: EscFec with EscF, EscCol with
    // EscC.
    void habilita()
    {
        EscFec->setEnabled(EscF->isChecked());
        EscCol->setEnabled(EscC->isChecked());
    }
    // Writes the frame back to the parameters. The column and the date text change only when their
    // own scale is chosen, so switching to another scale keeps their earlier values for next time.
    void guarda(ParamGraficaT& p) const
    {
        p.PxGr = PuntosPorGrafica(txtPxGr->text());
        if (EscA->isChecked())
            p.TEsc = QStringLiteral("A");
        else if (EscF->isChecked())
            p.TEsc = QStringLiteral("F");
        else if (EscC->isChecked())
            p.TEsc = QStringLiteral("C");
        else
            p.TEsc = QStringLiteral("R");
        // Clamped as a double before the cast, since converting an out-of-range value to qint16
        // would not give a usable number: "40000" is stored as 32767.
        if (EscC->isChecked())
            p.ColumnaEscala = static_cast<qint16>(std::clamp(vb::Val(EscCol->text()), -32768.0, 32767.0));
        // Keeps the field at exactly 13 characters: a text of 10 gets three trailing blanks, which
        // carga trims again.
        if (EscF->isChecked())
            p.PEsc = EscFec->text().left(13).leftJustified(13, QLatin1Char(' '));
        p.Tics = MarcaCada(EscMarca->text());
        p.Grid = SN(EscGri);
    }
};

// The scale frame of dialog `d`, whose controls bear the frame's names.
template <class Dialogo>
Escala EscalaDe(Dialogo& d)
{
    // Aggregate initialisation goes by position, so this list must follow the member order of
    // Escala. Swapping two entries of the same type, such as EscF and EscR, would still compile
    // and exchange the buttons.
    return Escala{d.Frame4, d.EscF, d.EscR, d.EscA, d.EscC, d.EscFec,
                  d.EscCol, d.Label4, d.txtPxGr, d.Label5, d.EscMarca, d.EscGri};
}

// The control chart option dialogs are white forms of one caption and
// font, named `nombre`.
void IniciaDialogo(QWidget* w, const QString& nombre)
{
    // Object name, font and white background are set once here. The title is provisional, as both
    // Form_Load methods replace it with the translated caption.
    w->setObjectName(nombre);
    w->setWindowTitle(QStringLiteral("Configurar Gráfico de Control"));
    w->setFont(forms::FontOf(QStringLiteral("Tahoma"), 8));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The whole text is selected when the box gets the focus (after Qt has
// placed the cursor).
void SeleccionaAlEntrar(QObject* o, QEvent* e)
{
    // Other widgets and events pass through untouched. Giving `o` as the timer's context drops the
    // pending call if the box is destroyed first.
    if (e->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(o))
        QTimer::singleShot(0, o, [] { SeleccionaTexto(); });
}

// Both OK handlers call this after writing every setting and just before accept, so ParamGrafica
// already holds the new values when it is saved.
void GuardaConAlcance()
{
    // Saving asks for whom first; the writer reads the scope chosen.
    const int opcion = DialConf::Pregunta();
    GPConfGuarda(opcion);
}

// Extracts column names from the coded items, keeping their order. With `soloVA` only kinds "V"
// and "A" are returned. For example "|V_PESO_1?" has kind "V" and gives "PESO_1".
QStringList NombresColumnas(const QStringList& lista, bool soloVA)
{
    // Items "|", kind letter, "_", column name, "?".
    QStringList out;
    for (const QString& item : lista) {
        const QString s = item.startsWith(QLatin1Char('|')) ? item.mid(1) : item;
        // The first underscore ends the kind, so underscores inside the column name survive. Items
        // without one are skipped.
        const int sep = s.indexOf(QLatin1Char('_'));
        if (sep < 0)
            continue;
        const QString tipo = s.left(sep);
        QString nombre = s.mid(sep + 1);
        if (nombre.endsWith(QLatin1Char('?')))
            nombre.chop(1);
        if (!soloVA || tipo == QLatin1String("V") || tipo == QLatin1String("A"))
            out << nombre;
    }
    return out;
}

} // namespace

// Rounds to a whole number and caps it at the qint32 maximum before the cast. "12.6" gives 13,
// while "-5" and "0.4" both give 0.
qint32 PuntosPorGrafica(const QString& texto)
{
    const double v = vb::Val(texto);
    return v > 0 ? static_cast<qint32>(std::min(std::round(v), 2147483647.0)) : 0;
}

// Rounds first and then clamps, so an empty box or "0" gives 1 and "2.5" gives 3. The upper bound
// is the largest qint16.
qint16 MarcaCada(const QString& texto)
{
    const double v = std::round(vb::Val(texto));
    return static_cast<qint16>(std::clamp(v, 1.0, 32767.0));
}

// Takes a whole combo entry such as "W Semana" and returns "W". The comparison is case-sensitive,
// and the empty check covers a combo with nothing selected.
QString LetraAgrupacion(const QString& texto)
{
    const QString l = texto.left(1);
    return !l.isEmpty() && LetrasAgrupacion.contains(l) ? l : QStringLiteral("D");
}

// List rows count from 0 and languages from 1. Row 2 gives language 3; with no row selected, -1
// becomes 0 and the current language is used.
qint16 IdiomaGrafica(int fila)
{
    const int n = fila + 1;
    return static_cast<qint16>(n >= 1 && n <= 7 ? n : Globales().IdiomaActual);
}

// For "ARCOIRIS" both flags are ignored. Otherwise they act independently: specification limits
// set Limi to "E" or empty, and nominal limits choose stage "C" over "H".
LimitesElegidos LimitesGrafica(const QString& tipGra, bool especificacion, bool nominales)
{
    if (tipGra == QLatin1String("ARCOIRIS"))
        return {QStringLiteral("E"), QStringLiteral("H")};
    return {especificacion ? QStringLiteral("E") : QString(),
            nominales ? QStringLiteral("C") : QStringLiteral("H")};
}

// Typing "0.80" gives 0.2 and "0.00" gives 1. A weight of 1 or more would make the result zero or
// negative, so it is raised to 0.01.
double PonderacionEWMA(const QString& texto)
{
    return std::clamp(1 - vb::Val(texto), 0.01, 1.0);
}

// SeparaRango receives the two bounds as separate output fields; Form_Load joins them with a
// hyphen to show them again.
void EstratosGrafica(ParamGraficaT& p, const QString& columna, const QString& caracteres)
{
    p.CStrat = columna;
    SeparaRango(caracteres, p.NGruDesde, p.NGruHasta);
}

// Upper bound 999 agrees with the three characters both STam boxes accept, and keeps the result
// within qint16 for the EWMA dialog's cast. An empty text gives 1 and "4.5" gives 5.
int TamanoSubgrupo(const QString& texto)
{
    const double v = std::round(vb::Val(texto));
    return static_cast<int>(std::clamp(v, 1.0, 999.0));
}

// These captions come from sections 0 and 2 instead of the default one, so they are the same in
// whichever dialog calls this.
void RotulosIdiomaGuardar(QGroupBox* idioma, QListWidget* lista, QCheckBox* guardar, QPushButton* aceptar, int nIdi)
{
    idioma->setTitle(Texto(7, "Idioma", 0));
    guardar->setText(Texto(22, "Guardar", 0));
    aceptar->setText(Texto(0, "Aceptar", 2));
    LlenaIdiomas(lista, nIdi);
}

// Only a title bar is requested, without system buttons. No stored value is read here because
// TipGra, TamSG, Etapa and CaracLista are set by the caller after construction.
DialGVar::DialGVar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    IniciaDialogo(this, QStringLiteral("DialGVar"));

    Frame3 = Crea<QGroupBox>(this, 8, 8, 250, 160, QStringLiteral("Frame3"));
    LimH = Crea<QRadioButton>(Frame3, 10, 22, 110, 20, QStringLiteral("LimH"));
    LimN = Crea<QRadioButton>(Frame3, 125, 22, 115, 20, QStringLiteral("LimN"));
    chkLimE = Crea<QCheckBox>(Frame3, 10, 46, 230, 20, QStringLiteral("chkLimE"));
    chkAjuLimit = Crea<QCheckBox>(Frame3, 10, 70, 230, 20, QStringLiteral("chkAjuLimit"));
    Label9 = Crea<QLabel>(Frame3, 10, 98, 150, 20, QStringLiteral("Label9"));
    STam = Crea<QLineEdit>(Frame3, 170, 98, 50, 20, QStringLiteral("STam"));
    STam->setMaxLength(3);
    chkSbgHor = Crea<QCheckBox>(Frame3, 10, 126, 230, 20, QStringLiteral("chkSbgHor"));
    // Creates the scale controls that the connect and event filter loops below dereference, so it
    // has to come before them.
    EscalaDe(*this).crea(this, 8, 176);
    Frame5 = Crea<QGroupBox>(this, 268, 8, 220, 160, QStringLiteral("Frame5"));
    opcAla = Crea<QCheckBox>(Frame5, 10, 22, 120, 20, QStringLiteral("opcAla"));
    bWeco = Crea<QPushButton>(Frame5, 135, 20, 75, 24, QStringLiteral("bWeco"));
    opcBit = Crea<QCheckBox>(Frame5, 10, 48, 200, 20, QStringLiteral("opcBit"));
    opcRange = Crea<QCheckBox>(Frame5, 10, 74, 200, 20, QStringLiteral("opcRange"));
    opcHisH = Crea<QCheckBox>(Frame5, 10, 100, 200, 20, QStringLiteral("opcHisH"));
    Frame1 = Crea<QGroupBox>(this, 498, 8, 160, 160, QStringLiteral("Frame1"));
    lstIdioma = Crea<QListWidget>(Frame1, 8, 22, 144, 128, QStringLiteral("lstIdioma"));
    fraAtr = Crea<QGroupBox>(this, 268, 176, 390, 90, QStringLiteral("fraAtr"));
    Label8 = Crea<QLabel>(fraAtr, 10, 24, 170, 20, QStringLiteral("Label8"));
    cboCarac = Crea<QComboBox>(fraAtr, 185, 22, 195, 22, QStringLiteral("cboCarac"));
    Label1 = Crea<QLabel>(fraAtr, 10, 56, 170, 20, QStringLiteral("Label1"));
    cboDspGr = Crea<QComboBox>(fraAtr, 185, 54, 195, 22, QStringLiteral("cboDspGr"));
    fraStrat = Crea<QGroupBox>(this, 268, 274, 390, 92, QStringLiteral("fraStrat"));
    lblStra1 = Crea<QLabel>(fraStrat, 10, 24, 170, 20, QStringLiteral("lblStra1"));
    cboCarac2 = Crea<QComboBox>(fraStrat, 185, 22, 195, 22, QStringLiteral("cboCarac2"));
    lblStra2 = Crea<QLabel>(fraStrat, 10, 56, 170, 20, QStringLiteral("lblStra2"));
    txtNivAgr = Crea<QLineEdit>(fraStrat, 185, 54, 60, 20, QStringLiteral("txtNivAgr"));
    // Five characters leave room for a range of two two-digit positions, such as "10-12".
    txtNivAgr->setMaxLength(5);
    chkGuardar = Crea<QCheckBox>(this, 8, 378, 200, 22, QStringLiteral("chkGuardar"));
    bAceptar = Crea<QPushButton>(this, 558, 376, 100, 26, QStringLiteral("bAceptar"));
    setFixedSize(666, 410);

    // The clicked signal reports user action only, so filling the buttons with setChecked in
    // Form_Load does not trigger these handlers.
    for (QRadioButton* r : {EscF, EscR, EscA, EscC})
        connect(r, &QRadioButton::clicked, this, &DialGVar::Esc_Click);
    connect(chkLimE, &QCheckBox::clicked, this, &DialGVar::chkLimE_Click);
    // Unlike clicked, textChanged also fires when code calls setText with a different text, so
    // Form_Load and bAceptar_Click can reach STam_Change too.
    connect(STam, &QLineEdit::textChanged, this, &DialGVar::STam_Change);
    connect(bWeco, &QPushButton::clicked, this, &DialGVar::bWeco_Click);
    connect(bAceptar, &QPushButton::clicked, this, &DialGVar::bAceptar_Click);
    for (QLineEdit* e : {txtPxGr, STam, EscMarca, EscFec, EscCol})
        e->installEventFilter(this);
    // Kept out of the loop because eventFilter treats this box differently: it selects its text on
    // a mouse click rather than on focus.
    txtNivAgr->installEventFilter(this);
}

// Refills the controls on every show event, so edits not yet accepted are replaced by the stored
// values.
void DialGVar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Load();
}

// Watches events without consuming them; the base class result decides whether they go on to the
// control.
bool DialGVar::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtNivAgr) {
        // Selection waits for the next pass of the event loop, so the line edit's own handling of
        // the mouse release cannot undo it.
        if (e->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, txtNivAgr, [this] { txtNivAgr->selectAll(); });
    } else {
        SeleccionaAlEntrar(o, e);
    }
    return QDialog::eventFilter(o, e);
}

// QDialog sends both Esc and window close requests here, so the empty body keeps the dialog open
// until accept runs.
void DialGVar::reject() {}

// Works on the live parameters by reference. Values that do not suit this chart (a negative PxGr,
// an unlisted ClTM, DspGr or CStrat) are corrected in ParamGrafica at once, before OK is pressed.
void DialGVar::Form_Load()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    setWindowTitle(Texto(0, "Configurar Gráfico de Control"));
    Frame3->setTitle(Texto(4, "Límites"));
    LimH->setText(Texto(5, "Históricos"));
    LimN->setText(Texto(6, "Nominales"));
    chkLimE->setText(Texto(7, "Especificación"));
    chkAjuLimit->setText(Texto(9, "Ajustar Límites"));
    Label9->setText(Texto(29, "Tamaño del Subgrupo"));
    chkSbgHor->setText(Texto(39, "Horizontal"));
    EscalaDe(*this).textos(false);
    Frame5->setTitle(Texto(17, "Opciones"));
    opcAla->setText(Texto(18, "Alarmas"));
    opcBit->setText(Texto(19, "Bitácoras"));
    opcRange->setText(Texto(40, "Rango"));
    opcHisH->setText(Texto(41, "Histograma"));
    bWeco->setText(Texto(20, "Reglas"));
    fraAtr->setTitle(Texto(21, "Atributos"));
    Label8->setText(Texto(22, "Columna tamaño muestral"));
    Label1->setText(Texto(3, "Agrupar disposición por"));
    fraStrat->setTitle(Texto(36, "Estratificar"));
    lblStra1->setText(Texto(37, "Usar Columna"));
    lblStra2->setText(Texto(38, "Agrupar caracteres "));
    RotulosIdiomaGuardar(Frame1, lstIdioma, chkGuardar, bAceptar, p.NIdi);
    if (p.PxGr < 0)
        p.PxGr = 0;

    // Charts of type "ARCOIRIS" have fixed limits: the frame is disabled and shows historical plus
    // specification, the same pair LimitesGrafica returns for them.
    const bool arcoiris = TipGra == QLatin1String("ARCOIRIS");
    if (!arcoiris) {
        TamSG = std::max(TamSG, 1);
        // If this changes the text, STam_Change runs and may tick opcRange; the stored Rang is
        // applied further down and has the last word.
        STam->setText(vb::CStr(TamSG));
        const bool xrcol = TipGra == QLatin1String("XRCOL");
        // For "XRCOL" the subgroup size is shown but cannot be edited.
        STam->setEnabled(!xrcol);
        Label9->setEnabled(!xrcol);
        chkSbgHor->setVisible(TipGra == QLatin1String("GROUP"));
        chkSbgHor->setChecked(p.SubgrupoHorizontal);
        (Etapa == QLatin1String("C") ? LimN : LimH)->setChecked(true);
        // LimitesGrafica writes "E" or an empty text, so the last letter tells whether
        // specification limits were chosen.
        chkLimE->setChecked(p.Limi.endsWith(QLatin1Char('E')));
        // Any non-zero AjuL counts as on; bAceptar_Click stores -1 for on and 0 for off.
        chkAjuLimit->setChecked(p.AjuL != 0);
        Frame3->setEnabled(true);
    } else {
        Frame3->setEnabled(false);
        LimH->setChecked(true);
        chkLimE->setChecked(true);
        chkAjuLimit->setEnabled(false);
        STam->setEnabled(false);
        Label9->setEnabled(false);
        chkSbgHor->setVisible(false);
    }
    EscalaDe(*this).carga(p);
    // Here only "S" ticks a box, so a blank setting reads as off. DialEWMA does the reverse and
    // unticks only on "N".
    EscGri->setChecked(p.Grid == QLatin1String("S"));
    opcAla->setChecked(p.Alrm == QLatin1String("S"));
    opcBit->setChecked(p.Bita == QLatin1String("S"));
    opcRange->setChecked(p.Rang == QLatin1String("S"));
    opcHisH->setChecked(p.HisH == QLatin1String("S"));
    opcBit->setEnabled(TipGra != QLatin1String("XRCOL") && TipGra != QLatin1String("XREST"));

    const bool atributos = QStringList{"ATC", "ATN", "ATU", "ATP", "MINMAX"}.contains(TipGra);
    // The dialog can be shown more than once, so old entries are removed before refilling to avoid
    // duplicates.
    cboCarac->clear();
    cboDspGr->clear();
    fraAtr->setEnabled(atributos);
    // Each control is set individually, not just the frame, because the MINMAX branch below
    // disables two of them explicitly and enabling the frame would not bring them back.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, cboCarac, Label1, cboDspGr})
        w->setEnabled(atributos);
    if (atributos) {
        // "MINMAX" uses the grouping but no column, so only the other attribute charts fill
        // cboCarac.
        if (TipGra != QLatin1String("MINMAX")) {
            const QStringList nombres = NombresColumnas(CaracLista, true);
            cboCarac->addItems(nombres);
            // A stored column absent from this chart's list is replaced by the first one. With an
            // empty list indexOf returns -1 and nothing is selected.
            if (!nombres.isEmpty() && !nombres.contains(p.ClTM))
                p.ClTM = nombres.first();
            cboCarac->setCurrentIndex(nombres.indexOf(p.ClTM));
        } else {
            Label8->setEnabled(false);
            cboCarac->setEnabled(false);
        }
        // Caption numbers, design texts and the letters "MWDTHI" are matched by position, so the
        // three must be changed together. Every entry begins with its letter and a blank, which
        // lets LetraAgrupacion recover it on accept.
        const int items[] = {30, 31, 32, 33, 34, 35};
        const char* disenos[] = {"Mes", "Semana", "Día", "Turno", "Hora", "Individual"};
        for (int k = 0; k < 6; ++k)
            cboDspGr->addItem(QString(QStringLiteral("MWDTHI")[k]) + QLatin1Char(' ')
                              + Texto(items[k], disenos[k]));
        int sel = -1;
        for (int k = 0; k < 6; ++k)
            if (!p.DspGr.isEmpty() && cboDspGr->itemText(k).startsWith(p.DspGr.left(1)))
                sel = k;
        // A missing letter, or one without an entry such as "S", becomes "D", which is position 2
        // in "MWDTHI".
        if (sel < 0) {
            p.DspGr = QStringLiteral("D");
            sel = 2;
        }
        cboDspGr->setCurrentIndex(sel);
    }

    const bool estratos = TipGra == QLatin1String("XREST");
    cboCarac2->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{fraStrat, lblStra1, cboCarac2, lblStra2, txtNivAgr})
        w->setEnabled(estratos);
    if (estratos) {
        // Three fixed names precede the data columns, and here columns of every kind are offered,
        // not just "V" and "A".
        QStringList lista{QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR")};
        lista << NombresColumnas(CaracLista, false);
        cboCarac2->addItems(lista);
        if (!lista.contains(p.CStrat))
            p.CStrat = QStringLiteral("FECHA");
        cboCarac2->setCurrentIndex(lista.indexOf(p.CStrat));
        // Shows the bounds in the form EstratosGrafica splits again: 1 and 3 appear as "1-3".
        txtNivAgr->setText(vb::CStr(int(p.NGruDesde)) + QLatin1Char('-') + vb::CStr(int(p.NGruHasta)));
    }
    // Saving has to be requested anew each time the dialog is shown.
    chkGuardar->setChecked(false);
}

void DialGVar::Esc_Click()
{
    EscalaDe(*this).habilita();
}

// Choosing specification limits with subgroups above 1 also ticks the range option. It never
// unticks it: with size "5" the option goes on, and going back to "1" leaves it on.
void DialGVar::chkLimE_Click()
{
    if (chkLimE->isChecked() && vb::Val(STam->text()) > 1)
        opcRange->setChecked(true);
}

// Typing a size has the same effect as clicking the check box, so the order in which the user sets
// the two does not matter.
void DialGVar::STam_Change() { chkLimE_Click(); }

void DialGVar::bWeco_Click()
{
    Weco w(this);
    w.exec();
}

// Results go to two places: TamSG and Etapa stay in the dialog for the caller to read, and the
// rest goes to ParamGrafica.
void DialGVar::bAceptar_Click()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    const int tam = TamanoSubgrupo(STam->text());
    // Shows the normalised size. If the text changes, STam_Change may tick opcRange, and Rang is
    // read only after that.
    STam->setText(vb::CStr(tam));
    TamSG = tam;
    p.SubgrupoHorizontal = chkSbgHor->isChecked();
    p.NIdi = IdiomaGrafica(lstIdioma->currentRow());
    const LimitesElegidos l = LimitesGrafica(TipGra, chkLimE->isChecked(), LimN->isChecked());
    p.Limi = l.Limi;
    Etapa = l.Etapa;
    p.AjuL = chkAjuLimit->isChecked() ? -1 : 0;
    EscalaDe(*this).guarda(p);
    p.Alrm = SN(opcAla);
    p.Bita = SN(opcBit);
    p.Rang = SN(opcRange);
    p.HisH = SN(opcHisH);
    // Form_Load enabled this frame only for attribute charts, so other charts leave the stored
    // column and grouping alone. The strata frame below follows the same rule for "XREST".
    if (fraAtr->isEnabled()) {
        p.ClTM = cboCarac->currentText();
        p.DspGr = LetraAgrupacion(cboDspGr->currentText());
    }
    if (fraStrat->isEnabled())
        EstratosGrafica(p, cboCarac2->currentText(), txtNivAgr->text());
    if (chkGuardar->isChecked())
        GuardaConAlcance();
    accept();
}

// Uses the same construction order as DialGVar: the scale frame is created before the loops that
// use its controls.
DialEWMA::DialEWMA(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    IniciaDialogo(this, QStringLiteral("DialEWMA"));
    Frame3 = Crea<QGroupBox>(this, 8, 8, 250, 130, QStringLiteral("Frame3"));
    LimH = Crea<QRadioButton>(Frame3, 10, 22, 110, 20, QStringLiteral("LimH"));
    LimN = Crea<QRadioButton>(Frame3, 125, 22, 115, 20, QStringLiteral("LimN"));
    Label9 = Crea<QLabel>(Frame3, 10, 52, 150, 20, QStringLiteral("Label9"));
    STam = Crea<QLineEdit>(Frame3, 170, 52, 50, 20, QStringLiteral("STam"));
    STam->setMaxLength(3);
    Label1 = Crea<QLabel>(Frame3, 10, 86, 150, 20, QStringLiteral("Label1"));
    cboLambda = Crea<QComboBox>(Frame3, 170, 84, 70, 22, QStringLiteral("cboLambda"));
    // Editable, so weights outside the list can be typed; PonderacionEWMA brings them into range
    // on accept.
    cboLambda->setEditable(true);
    cboLambda->addItems({"0.00", "0.30", "0.50", "0.65", "0.80", "0.90", "0.95", "0.98", "0.99"});
    EscalaDe(*this).crea(this, 8, 146);
    Frame5 = Crea<QGroupBox>(this, 268, 8, 180, 80, QStringLiteral("Frame5"));
    OpcAla = Crea<QCheckBox>(Frame5, 10, 22, 160, 20, QStringLiteral("OpcAla"));
    OpcBit = Crea<QCheckBox>(Frame5, 10, 48, 160, 20, QStringLiteral("OpcBit"));
    Frame1 = Crea<QGroupBox>(this, 268, 96, 180, 160, QStringLiteral("Frame1"));
    lstIdioma = Crea<QListWidget>(Frame1, 8, 22, 164, 128, QStringLiteral("lstIdioma"));
    Check1 = Crea<QCheckBox>(this, 268, 270, 180, 22, QStringLiteral("Check1"));
    BGVarConfOk = Crea<QPushButton>(this, 348, 306, 100, 26, QStringLiteral("BGVarConfOk"));
    setFixedSize(456, 344);
    for (QRadioButton* r : {EscF, EscR, EscA, EscC})
        connect(r, &QRadioButton::clicked, this, &DialEWMA::Esc_Click);
    connect(BGVarConfOk, &QPushButton::clicked, this, &DialEWMA::BGVarConfOk_Click);
    for (QLineEdit* e : {txtPxGr, STam, EscMarca, EscFec, EscCol})
        e->installEventFilter(this);
}

// ColAbs must be set by now, since Form_Load uses it to find the characteristic.
void DialEWMA::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Load();
}

bool DialEWMA::eventFilter(QObject* o, QEvent* e)
{
    SeleccionaAlEntrar(o, e);
    return QDialog::eventFilter(o, e);
}

void DialEWMA::reject() {}

// Reads from two sources: size and stage from the characteristic at ColAbs, everything else from
// ParamGrafica.
void DialEWMA::Form_Load()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    setWindowTitle(Texto(0, "Configurar Gráfico de Control"));
    Frame3->setTitle(Texto(4, "Límites"));
    LimH->setText(Texto(5, "Históricos"));
    LimN->setText(Texto(6, "de Control"));
    Label9->setText(Texto(29, "Tamaño del Subgrupo"));
    Label1->setText(Texto(34, "Ponderación", 57));
    EscalaDe(*this).textos(true);
    Frame5->setTitle(Texto(17, "Opciones"));
    OpcAla->setText(Texto(18, "Alarmas"));
    OpcBit->setText(Texto(19, "Bitácoras"));
    RotulosIdiomaGuardar(Frame1, lstIdioma, Check1, BGVarConfOk, p.NIdi);
    if (p.PxGr < 0)
        p.PxGr = 0;
    ArregloCaracteristicas& cs = Globales().Caracteristicas;
    // With ColAbs outside the array the size box is left as it is and historical limits are shown;
    // the OK handler makes the same check before writing.
    if (ColAbs >= 0 && ColAbs < cs.size()) {
        STam->setText(vb::CStr(int(cs[ColAbs].TamSubgrupo)));
        (cs[ColAbs].Etapa == QLatin1String("C") ? LimN : LimH)->setChecked(true);
    } else {
        LimH->setChecked(true);
    }
    // Shows the complement of Lambda with two decimals, so 0.2 appears as "0.80". Accept reads
    // this text back, so finer values are rounded: 0.333 shows as "0.67" and returns as 0.33.
    cboLambda->setEditText(vb::Format(1 - p.Lambda, QStringLiteral("0.00")));
    EscalaDe(*this).carga(p);
    // Anything but "N" ticks these three boxes, so a blank setting reads as on.
    EscGri->setChecked(p.Grid != QLatin1String("N"));
    OpcAla->setChecked(p.Alrm != QLatin1String("N"));
    OpcBit->setChecked(p.Bita != QLatin1String("N"));
    Check1->setChecked(false);
}

void DialEWMA::Esc_Click()
{
    EscalaDe(*this).habilita();
}

// Changes the characteristic in the global array directly, so the new size and stage are visible
// to other users of that array at once, whether or not saving is ticked.
void DialEWMA::BGVarConfOk_Click()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    const int tam = TamanoSubgrupo(STam->text());
    STam->setText(vb::CStr(tam));
    ArregloCaracteristicas& cs = Globales().Caracteristicas;
    const bool hayColumna = ColAbs >= 0 && ColAbs < cs.size();
    if (hayColumna)
        cs[ColAbs].TamSubgrupo = static_cast<qint16>(tam);
    p.NIdi = IdiomaGrafica(lstIdioma->currentRow());
    if (hayColumna)
        cs[ColAbs].Etapa = LimN->isChecked() ? QStringLiteral("C") : QStringLiteral("H");
    // The combo's text is read rather than its index, because a typed weight may match no entry.
    p.Lambda = PonderacionEWMA(cboLambda->currentText());
    EscalaDe(*this).guarda(p);
    p.Alrm = SN(OpcAla);
    p.Bita = SN(OpcBit);
    if (Check1->isChecked())
        GuardaConAlcance();
    accept();
}

} // namespace vt
