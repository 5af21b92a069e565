/*
 * Turns the chosen save scope into a template path, confirms, starts the editor and, for scopes 2
 * and 3, passes on to GuardaConfiguracion. The scope is asked first because both the rights check
 * and the copy to open depend on it. A vb::VbError raised along the way ends in a single report.
 */
#include "charts/forms/EditHead.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "core/config/MenuUsuario.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "dialogs/DialConf.h"
#include "platform/ui/Ui.h"
#include "platform/vb/VbError.h"

#include <QProcess>

namespace vt {

namespace {

const QString kPlantilla = QStringLiteral("VLTRHEAD.RTF");

} // namespace

LanzaPrograma& LanzadorEditHead()
{
    static LanzaPrograma lanza = [](const QString& programa, const QStringList& argumentos) {
        return QProcess::startDetached(programa, argumentos);
    };
    return lanza;
}

void EditHead()
{
    const EstadoGlobal& g = Globales();
    // Declared outside the try so the error report can show the command line; it is still empty if
    // the failure came before it was built.
    QString linea;
    try {
        const QString menu = g.RutaConf + QStringLiteral("Menu.OMX");
        const QString editor = LeeMenuOMX(menu).EditorRichText;
        const int opcion = DialConf::Pregunta();
        if ((opcion == 2 || opcion == 3) && !g.DerechosUsuario.tiene(Derecho::ConfigurarGrafica)) {
            ui::MsgBox(LangText(12, 26), ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        const QString archivo = opcion == 3 ? g.RutaConf + kPlantilla : RutaConfGuarda(kPlantilla);
        linea = editor + QStringLiteral(" \"") + archivo + QLatin1Char('"');
        const QString pregunta = QStringLiteral("Do you want to edit the chart heading?\n\n") + linea
                                 + QStringLiteral("\n\n(The editor is defined at ") + menu + QLatin1Char(')');
        if (ui::MsgBox(pregunta, ui::Buttons::YesNo, ui::Icon::Question, QString(), 2) != ui::Answer::Yes)
            return;
        QStringList partes = DivideLinea(editor);
        // takeFirst leaves the editor's own switches in partes. A line that splits into "edit" and
        // "/n" starts "edit" with the arguments "/n" and the template path.
        const QString programa = partes.isEmpty() ? QString() : partes.takeFirst();
        // An empty path or program stops the test before the launcher runs. Error 53 is Visual
        // Basic's "File not found", which the handler shows as a warning instead of a critical
        // error.
        if (archivo.isEmpty() || programa.isEmpty() || !LanzadorEditHead()(programa, partes << archivo))
            vb::Raise(53, QString(), g.NombreSistema);
        if (opcion == 2 || opcion == 3)
            GuardaConfiguracion(kPlantilla, opcion, [](const QString&) { return ErrorInfo{}; },
                                QStringLiteral("Salida. EditHead."));
    } catch (const vb::VbError& e) {
        ReportError(QStringLiteral("Salida. EditHead.\n"), ErrorInfo{e.number(), e.source(), e.description()},
                    QStringLiteral("\n") + linea, e.number() == 53 ? ui::Icon::Exclamation : ui::Icon::Critical);
    }
}

} // namespace vt
