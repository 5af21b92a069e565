/*
 * Imports rows for a period from another data folder in two steps, a scan and then the import.
 * Examinar_Click scans the folder in Origen, keeps the sheets found in Hojas and enables Aceptar;
 * Aceptar_Click imports exactly that list. Any edit of the folder disables Aceptar again, so the
 * list and the path stay together. Form_Load, called by the owner, sets the texts and the default
 * period.
 */
#include "sheet/forms/ImpoArch.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Utilidades.h"
#include "dialogs/FormSupport.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Screen.h"
#include "sheet/ImpoArchivos.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt {

ImpoArch::ImpoArch(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImpoArch"));
    setWindowTitle(QStringLiteral("Importar Archivos Externos"));
    auto* g = new QGridLayout(this);
    Label1 = new QLabel(this);
    Origen = new QLineEdit(QStringLiteral("D:\\"), this);
    Origen->setMinimumWidth(forms::Px(4200));
    cmdRuta = new QPushButton(QStringLiteral("..."), this);
    cmdRuta->setFixedWidth(forms::Px(400));
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    FecImpD = new QDateTimeEdit(this);
    FecImpH = new QDateTimeEdit(this);
    for (QDateTimeEdit* e : {FecImpD, FecImpH}) {
        e->setDisplayFormat(QStringLiteral("d/MM/yyyy H:mm:ss"));
        e->setCalendarPopup(true);
    }
    Examinar = new QPushButton(this);
    Aceptar = new QPushButton(this);
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    Label2->setMinimumHeight(forms::Px(600));
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(Origen, 1, 0, 1, 2);
    g->addWidget(cmdRuta, 1, 2);
    g->addWidget(Label3, 2, 0);
    g->addWidget(FecImpD, 2, 1, 1, 2);
    g->addWidget(Label4, 3, 0);
    g->addWidget(FecImpH, 3, 1, 1, 2);
    g->addWidget(Label2, 4, 0, 1, 3);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Examinar);
    botones->addWidget(Aceptar);
    g->addLayout(botones, 5, 0, 1, 3);
    Aceptar->setEnabled(false);
    // Hojas holds paths relative to the folder last scanned. Once the folder changes they no
    // longer belong to it, so a new scan is required.
    connect(Origen, &QLineEdit::textChanged, this, [this] { Aceptar->setEnabled(false); });
    connect(cmdRuta, &QPushButton::clicked, this, [this] { cmdRuta_Click(); });
    connect(Examinar, &QPushButton::clicked, this, [this] { Examinar_Click(); });
    connect(Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });
}

void ImpoArch::Form_Load()
{
    if (QWidget* p = parentWidget())
        move(p->geometry().topLeft() + QPoint(forms::Px(3000), forms::Px(600)));
    setWindowTitle(forms::Caption(0, 22, windowTitle()));
    Label1->setText(forms::Caption(1, 22));
    Label3->setText(forms::Caption(6, 22));
    Label4->setText(forms::Caption(7, 22));
    Examinar->setText(forms::Caption(11, 2, QStringLiteral("Examinar")));
    Aceptar->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
    // One production day: from 6:00 yesterday to 5:59:59 today.
    const double hoy = vb::Today();
    // Dates are day numbers with the time as a fraction: 6:00 is 0.25, so hoy - 1 + 0.25 is
    // yesterday at 6:00.
    FecImpD->setDateTime(vb::FromDate(hoy - 1 + vb::TimeSerial(6, 0, 0)));
    FecImpH->setDateTime(vb::FromDate(hoy + vb::TimeSerial(5, 59, 59)));
    Aceptar->setEnabled(false);
}

void ImpoArch::cmdRuta_Click()
{
    const QString sistema = Globales().NombreSistema;
    ui::FileRequest pide;
    pide.mode = ui::FileMode::Open;
    // The filter is a pair split by the bar, the text shown and the pattern. Both are the same
    // name here, so the dialog offers just the database named after the system.
    pide.filter = sistema + QStringLiteral(".MDB|") + sistema + QStringLiteral(".MDB");
    const std::optional<QString> elegido = ui::current().chooseFile(pide);
    if (!elegido || elegido->isEmpty())
        return;
    QString ruta = *elegido;
    // With one kind of slash a single search finds the end of the folder: D:\datos\X.MDB leaves
    // D:/datos/. The file only serves to point at its folder.
    ruta.replace(u'\\', u'/');
    Origen->setText(ruta.left(ruta.lastIndexOf(u'/') + 1));
    Origen->setFocus();
}

void ImpoArch::Examinar_Click()
{
    const QString origen = NormalizaOrigen(Origen->text());
    {
        // Writing the normalized path back is not an edit by the user, so textChanged is held
        // until the end of this block.
        const QSignalBlocker b(Origen);
        Origen->setText(origen);
    }
    const EscaneoHojas e = EscaneaCarpeta(origen);
    Hojas = e.hojas;
    QString t = ReemplazaPrimero(LangText(4, 22), QStringLiteral("%1"), NumberText(e.hojas.size()));
    Label2->setText(ReemplazaPrimero(t, QStringLiteral("%2"), NumberText(e.formatos)));
    // Enabled even when the scan found no sheets; the counts in Label2 tell the user so.
    Aceptar->setEnabled(true);
}

void ImpoArch::Aceptar_Click()
{
    const EstadoGlobal& g = Globales();
    const QString origen = NormalizaOrigen(Origen->text());
    // The folder must not be one of this installation's own, or its sheets would be imported into
    // themselves. After the refusal Aceptar stays disabled until another scan.
    if (MismaCarpeta(origen, g.CarpetaJet) || MismaCarpeta(origen, g.CarpetaHojas)) {
        ui::MsgBox(g.CarpetaJet + u' ' + LangText(5, 22), ui::Buttons::Ok, ui::Icon::Exclamation);
        Aceptar->setEnabled(false);
        return;
    }
    vb::SetMousePointer(vb::pointer::Hourglass);
    const auto avance = [this](int k, const QString& relativa) {
        Label2->setText(LangText(2, 22) + u' ' + NumberText(k) + u' ' + relativa);
    };
    // Called on an error with the sheet and the statement at hand. The return value tells the
    // import whether the user wants to go on.
    const auto sigue = [this](const ErrorInfo& e, const QString& relativa, const QString& sql) {
        const QString texto = ErrorText(objectName() + QStringLiteral(". Aceptar_Click."), e,
                                        QStringLiteral("\n\n") + relativa + u'\n' + sql
                                            + QStringLiteral("\n\n¿Do you wish to continue?"));
        return ui::MsgBox(texto, ui::Buttons::YesNo, ui::Icon::Critical) == ui::Answer::Yes;
    };
    const ImportacionArchivos r = ImportaArchivos(origen, Hojas, g.CarpetaHojas, vb::ToDate(FecImpD->dateTime()),
                                                  vb::ToDate(FecImpH->dateTime()), avance, sigue);
    vb::SetMousePointer(vb::pointer::Default);
    // Values the target's capture bounds refuse stay empty; each sheet
    // that had some says how many.
    QString resumen;
    // Sheets without refused values are left out. With 3 refused and 47 written the line reads "3
    // / 50".
    for (const ResumenHojaImportada& h : r.hojas)
        if (h.rechazadas > 0)
            resumen += h.relativa + QStringLiteral(": ") + NumberText(h.rechazadas) + QStringLiteral(" / ")
                + NumberText(h.rechazadas + h.escritas) + u' ' + LangText(11, 67) + u'\n';
    if (!resumen.isEmpty())
        ui::MsgBox(resumen, ui::Buttons::Ok, ui::Icon::Exclamation);
    // An import that did not finish keeps the window open. The summary above comes first, so
    // refusals in the sheets already handled are still reported.
    if (!r.terminada)
        return;
    accept();
}

} // namespace vt
