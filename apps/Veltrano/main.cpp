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
#include "analysis/forms/Regre.h"
#include "analysis/forms/RegreCol.h"
#include "dialogs/Bitacora.h"
#include "mainwin/Contra.h"
#include "mainwin/Imagen.h"
#include "core/kinds/EstructuraHoja.h"
#include "sheet/GrabaLog.h"
#include "core/Globales.h"
#include "platform/mail/CorreoAuto.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Veltrano"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setQuitOnLastWindowClosed(true);
    vt::InstalaMensaBox();
    // No mail is sent yet: each automatic mail is kept by the stand-in box.
    vt::Globales().Mail = [](const vt::CorreoAuto& c) { vt::mail::Pendientes().guarda(c); };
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
    vt::RegistraHistoCol();
    vt::RegistraHistoCon();
    vt::RegistraWBoxCol();
    vt::RegistraHabilCol();
    vt::RegistraImagen();
    vt::Pareto::Registra();
    vt::RegistraRegre();
    vt::RegistraRegreCol();
    vt::Caratula cover;
    int estado = 0;
    if (!cover.Form_Load(app.arguments(), &estado))
        return estado;
    return app.exec();
}
