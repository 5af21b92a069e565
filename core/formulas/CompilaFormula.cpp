#include "core/formulas/CompilaFormula.h"

#include "core/Globales.h"
#include "platform/script/Script.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"

namespace vt {

namespace {

const QString kNameEnd = QStringLiteral("+-*/^() ,<>=#");

QString Quote(const QString& text)
{
    return script::TextoLiteral(text);
}

} // namespace

QString CompilaFormula(const FormulaContext& ctx, const QString& formula)
{
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar ch = formula[i];
        if (ch != QLatin1Char('@')) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < formula.size() && !kNameEnd.contains(formula[end])) ++end;
        const QString name = formula.mid(i + 1, end - i - 1);
        i = end;
        bool found = false;
        for (size_t j = 0; j < ctx.Caracteristicas.size() && !found; ++j) {
            const QString key = vb::Trim(ctx.Caracteristicas[j].Clave);
            if (name == key || name == QLatin1Char('[') + key + QLatin1Char(']')) {
                out += QLatin1Char('@') + vb::Format(double(j + 1), QStringLiteral("000"));
                found = true;
            }
        }
        if (found) continue;
        const QString upper = vb::UCase(name);
        if (upper == QLatin1String("FECHA")) {
            out += QStringLiteral("@-04");
        } else if (upper == QLatin1String("TURNO")) {
            out += QStringLiteral("@-03");
        } else if (upper == QLatin1String("OPERADOR")) {
            out += QStringLiteral("@-02");
        } else if (upper == QLatin1String("BITACORA")) {
            out += QStringLiteral("@-01");
        } else if (upper == QLatin1String("STATION")) {
            out += Quote(ctx.EstacionActual);
        } else {
            ui::MsgBox(LangText(67, 0) + QLatin1Char(' ') + formula + QLatin1Char('\n') + name, ui::Buttons::Ok,
                       ui::Icon::Exclamation);
            return QString();
        }
    }
    return out;
}

void SustituyeValores(const FormulaContext& ctx, const QString& compiled, QString& expression, bool& hasValue)
{
    // The recalculation of a range writes each row exactly as the grid does.
    SustituyeReferencias(ctx, compiled, expression, hasValue);
}

} // namespace vt
