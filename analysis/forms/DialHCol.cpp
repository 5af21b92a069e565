#include "analysis/forms/DialHCol.h"

#include "charts/forms/ChartWindow.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

using forms::Crea;

QString T13(int item, const char* design = "")
{
    return forms::Caption(item, 13, QString::fromUtf8(design));
}

const QString FormatoEscala = QStringLiteral("######0.0######");

// A number typed in a box, or nothing when the text is not one.
bool Numero(const QLineEdit* box, double& value)
{
    const QString t = vb::Trim(box->text());
    if (!vb::IsNumeric(t)) return false;
    value = TextoANumero(t);
    return true;
}

} // namespace

DialHCol::DialHCol(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialHCol"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(332, 427);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);

    Frame2 = Crea<QGroupBox>(this, 8, 4, 316, 70, QStringLiteral("Frame2"));
    Label9 = Crea<QLabel>(Frame2, 8, 18, 200, 20, QStringLiteral("Label9"));
    STam = Crea<QLineEdit>(Frame2, 250, 18, 50, 20, QStringLiteral("STam"));
    STam->setMaxLength(3);
    STam->setAlignment(Qt::AlignCenter);
    auto* l6 = Crea<QLabel>(Frame2, 8, 44, 150, 20, QStringLiteral("Label1_6"));
    Sigm = Crea<QLineEdit>(Frame2, 160, 44, 50, 20, QStringLiteral("Sigm"));
    Sigm->setMaxLength(4);
    Sigm->setAlignment(Qt::AlignCenter);
    Sigm->setText(QStringLiteral("3.0"));
    auto* l7 = Crea<QLabel>(Frame2, 216, 44, 90, 20, QStringLiteral("Label1_7"));

    Frame3 = Crea<QGroupBox>(this, 8, 78, 316, 72, QStringLiteral("Frame3"));
    CapaCp = Crea<QRadioButton>(Frame3, 8, 18, 100, 20, QStringLiteral("CapaCp"));
    CapaPp = Crea<QRadioButton>(Frame3, 110, 18, 100, 20, QStringLiteral("CapaPp"));
    CapaCm = Crea<QRadioButton>(Frame3, 8, 44, 100, 20, QStringLiteral("CapaCm"));
    CapaCpm = Crea<QRadioButton>(Frame3, 110, 44, 100, 20, QStringLiteral("CapaCpm"));
    chkCapaInve = Crea<QCheckBox>(Frame3, 212, 18, 100, 40, QStringLiteral("chkCapaInve"));
    CapaCp->setChecked(true);

    fraEsca = Crea<QGroupBox>(this, 8, 154, 200, 100, QStringLiteral("fraEsca"));
    EscalaAut = Crea<QRadioButton>(fraEsca, 8, 18, 90, 20, QStringLiteral("EscalaAut"));
    EscalaMan = Crea<QRadioButton>(fraEsca, 100, 18, 90, 20, QStringLiteral("EscalaMan"));
    EscalaAut->setChecked(true);
    auto* l10 = Crea<QLabel>(fraEsca, 8, 42, 80, 20, QStringLiteral("Label1_10"));
    EscalaManInf = Crea<QLineEdit>(fraEsca, 90, 42, 100, 20, QStringLiteral("EscalaManInf"));
    auto* l11 = Crea<QLabel>(fraEsca, 8, 66, 80, 20, QStringLiteral("Label1_11"));
    EscalaManSup = Crea<QLineEdit>(fraEsca, 90, 66, 100, 20, QStringLiteral("EscalaManSup"));
    EscalaManInf->setMaxLength(9);
    EscalaManSup->setMaxLength(9);
    auto* l5 = Crea<QLabel>(this, 212, 160, 70, 20, QStringLiteral("Label1_5"));
    Inte = Crea<QLineEdit>(this, 284, 160, 36, 20, QStringLiteral("Inte"));
    Inte->setMaxLength(2);
    Inte->setAlignment(Qt::AlignCenter);
    Inte->setText(QStringLiteral("10"));

    fraDist = Crea<QGroupBox>(this, 212, 186, 112, 68, QStringLiteral("fraDist"));
    DistNor = Crea<QRadioButton>(fraDist, 8, 18, 100, 20, QStringLiteral("DistNor"));
    DistPea = Crea<QRadioButton>(fraDist, 8, 42, 100, 20, QStringLiteral("DistPea"));
    DistNor->setChecked(true);

    Frame1 = Crea<QGroupBox>(this, 8, 258, 150, 130, QStringLiteral("Frame1"));
    lstIdioma = Crea<QListWidget>(Frame1, 8, 18, 134, 104, QStringLiteral("lstIdioma"));

    fraStrat = Crea<QGroupBox>(this, 164, 258, 160, 100, QStringLiteral("fraStrat"));
    auto* s1 = Crea<QLabel>(fraStrat, 8, 18, 140, 16, QStringLiteral("lblStra1"));
    cboCarac = Crea<QComboBox>(fraStrat, 8, 34, 144, 22, QStringLiteral("cboCarac"));
    auto* s2 = Crea<QLabel>(fraStrat, 8, 58, 90, 16, QStringLiteral("lblStra2"));
    txtNivAgr = Crea<QLineEdit>(fraStrat, 8, 74, 80, 20, QStringLiteral("txtNivAgr"));
    txtNivAgr->setMaxLength(5);

    Check1 = Crea<QCheckBox>(this, 8, 396, 150, 22, QStringLiteral("Check1"));
    bAceptar = Crea<QPushButton>(this, 224, 392, 100, 28, QStringLiteral("bAceptar"));
    bAceptar->setDefault(true);

    setWindowTitle(T13(0, "Configurar Histograma "));
    Frame2->setTitle(T13(1));
    Label9->setText(forms::Caption(29, 12));
    l6->setText(T13(3));
    l7->setText(T13(4));
    fraEsca->setTitle(T13(5));
    EscalaAut->setText(T13(6));
    EscalaMan->setText(T13(7));
    l10->setText(T13(8));
    l11->setText(T13(9));
    l5->setText(T13(2));
    fraDist->setTitle(T13(10));
    DistNor->setText(T13(11));
    DistPea->setText(T13(12));
    Frame3->setTitle(T13(13));
    CapaCp->setText(T13(14));
    CapaPp->setText(T13(15));
    CapaCm->setText(T13(23));
    CapaCpm->setText(T13(24));
    chkCapaInve->setText(T13(19));
    Frame1->setTitle(forms::Caption(7, 0));
    fraStrat->setTitle(T13(20));
    s1->setText(T13(21));
    s2->setText(T13(22));
    Check1->setText(forms::Caption(22, 0, QStringLiteral("Guardar")));
    bAceptar->setText(forms::Caption(0, 2));

    connect(EscalaMan, &QRadioButton::toggled, this, [this] {
        EscalaManInf->setEnabled(EscalaMan->isChecked());
        EscalaManSup->setEnabled(EscalaMan->isChecked());
    });
    connect(CapaCm, &QRadioButton::toggled, this, [this](bool on) { if (on) chkCapaInve->setChecked(false); });
    connect(CapaCpm, &QRadioButton::toggled, this, [this](bool on) { if (on) chkCapaInve->setChecked(false); });
    connect(chkCapaInve, &QCheckBox::toggled, this, [this] { capaInversa(); });
    connect(bAceptar, &QPushButton::clicked, this, [this] { bAceptar_Click(); });
}

void DialHCol::capaInversa()
{
    // The inverse index exists only for Cp and Pp.
    if ((CapaCm->isChecked() || CapaCpm->isChecked()) && chkCapaInve->isChecked()) chkCapaInve->setChecked(false);
}

void DialHCol::Form_Load()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    LlenaIdiomas(lstIdioma, p.NIdi);
    if (TamSG < 1) TamSG = 1;
    STam->setText(vb::CStr(double(TamSG)));
    Inte->setText(vb::CStr(double(p.Inte)));
    Sigm->setText(vb::CStr(p.Sigm));
    const QString k = p.CCpk;
    if (k == QLatin1String("PP") || k == QLatin1String("1/PP"))
        CapaPp->setChecked(true);
    else if (k == QLatin1String("CM"))
        CapaCm->setChecked(true);
    else if (k == QLatin1String("CPM"))
        CapaCpm->setChecked(true);
    else
        CapaCp->setChecked(true);
    chkCapaInve->setChecked(k == QLatin1String("1/CP") || k == QLatin1String("1/PP"));
    (p.Norm == QLatin1String("N") ? DistPea : DistNor)->setChecked(true);
    const bool aut = p.EscalaHisto == QLatin1String("S");
    (aut ? EscalaAut : EscalaMan)->setChecked(true);
    EscalaManInf->setEnabled(!aut);
    EscalaManSup->setEnabled(!aut);
    EscalaManInf->setText(vb::Format(p.EscalaInf, FormatoEscala));
    EscalaManSup->setText(vb::Format(p.EscalaSup, FormatoEscala));

    const QString tip = vb::UCase(TipGra);
    fraStrat->setVisible(false);
    if (tip == QLatin1String("HBIL") || tip == QLatin1String("HUNI")) {
        fraEsca->setEnabled(true);
    } else if (tip == QLatin1String("HNOR") || tip == QLatin1String("HCON")) {
        fraEsca->setEnabled(true);
        fraDist->setVisible(false);
    } else if (tip == QLatin1String("HCOL") || tip == QLatin1String("WBCOL")) {
        Label9->setEnabled(false);
        STam->setEnabled(false);
        fraEsca->setVisible(false);
        if (tip == QLatin1String("WBCOL")) fraDist->setVisible(false);
    } else if (tip == QLatin1String("HEST")) {
        fraEsca->setEnabled(true);
        fraStrat->setVisible(true);
    } else if (tip == QLatin1String("WBEST")) {
        Frame2->setEnabled(false);
        Frame3->setEnabled(false);
        fraEsca->setEnabled(true);
        fraDist->setEnabled(false);
        fraStrat->setVisible(true);
    } else {
        ui::MsgBox(objectName() + QStringLiteral(". TipGra desconocido = ") + TipGra);
    }
    if (tip == QLatin1String("HEST") || tip == QLatin1String("WBEST")) {
        cboCarac->setEnabled(true);
        cboCarac->clear();
        cboCarac->addItems({QStringLiteral("FECHA"), QStringLiteral("TURNO"), QStringLiteral("OPERADOR")});
        qsizetype from = 0;
        for (;;) {
            const qsizetype bar = CaracLista.indexOf(QLatin1Char('|'), from);
            if (bar < 0) break;
            const qsizetype end = CaracLista.indexOf(QLatin1Char('?'), bar + 3);
            if (end < 0) break;
            cboCarac->addItem(CaracLista.mid(bar + 3, end - bar - 3));
            from = end;
        }
        int i = cboCarac->findText(p.CStrat);
        if (i < 0) {
            p.CStrat = QStringLiteral("FECHA");
            i = 0;
        }
        cboCarac->setCurrentIndex(i);
        txtNivAgr->setText(vb::CStr(double(p.NGruDesde)) + QStringLiteral("-") + vb::CStr(double(p.NGruHasta)));
    }
}

bool DialHCol::bAceptar_Click()
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // The multiplier and the manual bounds are checked before anything is
    // stored, so that a refused entry leaves every setting as it was.
    const double k = TextoANumero(Sigm->text());
    if (!(k > 0 && k <= 6)) {
        ui::MsgBox(forms::Caption(25, 13), ui::Buttons::Ok, ui::Icon::Exclamation);
        Sigm->setText(vb::CStr(p.Sigm));
        Sigm->setFocus();
        return false;
    }
    double inf = 0, sup = 0;
    if (!EscalaAut->isChecked() && (!Numero(EscalaManInf, inf) || !Numero(EscalaManSup, sup))) {
        ui::MsgBox(forms::Caption(26, 13), ui::Buttons::Ok, ui::Icon::Exclamation);
        EscalaManInf->setText(vb::Format(p.EscalaInf, FormatoEscala));
        EscalaManSup->setText(vb::Format(p.EscalaSup, FormatoEscala));
        return false;
    }
    if (TextoANumero(STam->text()) < 1) STam->setText(QStringLiteral("1"));
    TamSG = vb::CLng(TextoANumero(STam->text()));
    p.Inte = static_cast<qint16>(std::clamp(vb::CLng(std::clamp(TextoANumero(Inte->text()), -1E9, 1E9)), 7, 31));
    p.Sigm = k;
    if (EscalaAut->isChecked()) {
        p.EscalaHisto = QStringLiteral("S");
    } else {
        p.EscalaHisto = QStringLiteral("N");
        p.EscalaInf = inf;
        p.EscalaSup = sup <= inf ? inf + 1 : sup;
    }
    const int idioma = lstIdioma->currentRow() + 1;
    p.NIdi = static_cast<qint16>(idioma >= 1 && idioma <= 7 ? idioma : Globales().IdiomaActual);
    const bool inv = chkCapaInve->isChecked();
    if (CapaCp->isChecked())
        p.CCpk = inv ? QStringLiteral("1/CP") : QStringLiteral("CP");
    else if (CapaPp->isChecked())
        p.CCpk = inv ? QStringLiteral("1/PP") : QStringLiteral("PP");
    else if (CapaCm->isChecked())
        p.CCpk = QStringLiteral("CM");
    else
        p.CCpk = QStringLiteral("CPM");
    p.Norm = DistNor->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    if (!fraStrat->isHidden()) {
        p.CStrat = cboCarac->currentText();
        SeparaRango(txtNivAgr->text(), p.NGruDesde, p.NGruHasta);
    }
    if (Check1->isChecked()) GPConfGuarda(DialConf::Pregunta());
    accept();
    return true;
}

int DialHCol::exec()
{
    Form_Load();
    return QDialog::exec();
}

bool OpcionesColectivas(QWidget* parent, const QString& tipGra, ArregloCaracteristicas& c, int idx,
                        const QList<int>& graficadas)
{
    if (idx < 1)
        idx = graficadas.isEmpty() ? 0 : graficadas.first();
    if (idx < 1 || idx >= c.size())
        return false;
    DialHCol d(parent);
    d.TipGra = tipGra;
    d.TamSG = std::max<int>(1, c[idx].TamSubgrupo);
    d.CaracLista = ListaCaracteristicasOpciones(c).join(QString());
    d.exec();
    c[idx].TamSubgrupo = static_cast<qint16>(std::clamp(d.TamSG, 1, 32767));
    return true;
}

} // namespace vt
