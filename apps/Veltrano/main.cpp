// Veltrano: the plant's SPC program. The cover runs the start-up; the main
// window follows unless the command line asked for a report or the catalog
// configuration.
#include "charts/forms/ArcoIris.h"
#include "charts/forms/EWMA.h"
#include "charts/forms/Group.h"
#include "charts/forms/Gr3D.h"
#include "charts/forms/GrAtr.h"
#include "charts/forms/GrVar.h"
#include "charts/forms/GrVarCol.h"
#include "analysis/forms/EstNorm.h"
#include "analysis/forms/Histo.h"
#include "analysis/forms/HistoCol.h"
#include "analysis/forms/HistoCon.h"
#include "analysis/forms/WBoxCol.h"
#include "charts/forms/MinMax.h"
#include "analysis/forms/HabilCol.h"
#include "mainwin/Caratula.h"
#include "analysis/forms/Pareto.h"
#include "analysis/forms/Mues105.h"
#include "analysis/forms/Mues1916.h"
#include "analysis/forms/MuesVariables.h"
#include "analysis/forms/Regre.h"
#include "analysis/forms/RegreCol.h"
#include "dialogs/Bitacora.h"
#include "mainwin/Contra.h"
#include "mainwin/Imagen.h"
#include "core/kinds/EstructuraHoja.h"
#include "sheet/GrabaLog.h"
#include "core/Globales.h"
#include "reports/Correo.h"
#include "core/Utilidades.h"
#include "core/config/Arranque.h"
#include "platform/ui/UnattendedUi.h"

#include <QApplication>

namespace {

// A report keyword on the command line: a scheduler started the program
// and nobody is there to answer a box.
bool EsCorridaDesatendida(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return vt::EsReporte(vt::PalabraDeComando(vt::ArgumentoComando(vt::LineaComandos(args), 1)));
}

} // namespace

int main(int argc, char** argv)
{
    const bool desatendida = EsCorridaDesatendida(argc, argv);
    // An unattended report needs no display: without one it draws offscreen.
    if (desatendida && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setQuitOnLastWindowClosed(true);
    // Unattended, every box writes its text to standard error and takes its
    // default button, and the timed box writes its text alike.
    vt::ui::UnattendedDialogs desatendidos;
    if (desatendida) {
        vt::ui::install(&desatendidos);
        vt::Globales().Desatendido = true;
        vt::Globales().MensaBox = [&desatendidos](const QString& t, vt::ui::Icon, double) {
            desatendidos.write(QString(), t);
        };
    } else {
        vt::InstalaMensaBox();
    }
    // The automatic mails (a locked-out user, a rejected critical value) go
    // through the outbox, sent from the event loop.
    vt::Globales().Mail = [](const vt::CorreoAuto& c) { vt::EnviaCorreoAuto(c); };
    // The structure check records the columns it finds surplus in the sheet's Log.
    vt::SetGrabaLogHoja([](const QString& accion) { vt::GrabaLog(accion); });
    vt::InstalaFirmaFormulas();
    // Each chart window that exists takes its kinds from the stand-in.
    vt::RegistraGrVar();
    vt::RegistraGrVarCol();
    vt::RegistraGr3D();
    vt::RegistraEWMA();
    vt::RegistraArcoIris();
    vt::RegistraGroup();
    vt::RegistraGrAtr();
    vt::RegistraMinMax();
    vt::RegistraHisto();
    vt::RegistraEstNorm();
    vt::RegistraMues105();
    vt::RegistraMues1916();
    vt::RegistraMuesVariables();
    vt::RegistraHistoCol();
    vt::RegistraHistoCon();
    vt::RegistraWBoxCol();
    vt::RegistraHabilCol();
    vt::RegistraImagen();
    vt::Pareto::Registra();
    vt::RegistraRegre();
    vt::RegistraRegreCol();
    // Mails still on their way when the program ends get a little time;
    // what is not sent by then waits in the outbox for the next start.
    constexpr int kEsperaCorreoMs = 20000;
    vt::Caratula cover;
    int estado = 0;
    if (!cover.Form_Load(app.arguments(), &estado)) {
        vt::EsperaBuzonCorreo(kEsperaCorreoMs);
        return estado;
    }
    // Mails left by an earlier run go first.
    vt::VaciaBuzonCorreo();
    const int fin = app.exec();
    vt::EsperaBuzonCorreo(kEsperaCorreoMs);
    return fin;
}
