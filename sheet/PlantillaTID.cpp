#include "sheet/PlantillaTID.h"

#include "core/config/Etiquetas.h"
#include "platform/vb/Convert.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vt {

namespace {

// A whole number field of the template, into the 16-bit fields of an entry
// (6 when it does not fit, as the runtime's Integer does).
qint16 IntegerField(const QString& text) { return vb::CInt(vb::Val(text)); }

int CodeField(const QString& text) { return vb::CLng(vb::Val(text)); }

// Form 1: fields as Input # reads them. A group cut short by the end of
// the text ends the template like the end itself.
void ReadFields(vb::InputBuffer& in, const QString& first, TablaTID& t)
{
    if (vb::UCase(first.left(4)) == u"SEP=") {
        t.separador = CodeField(first.mid(4));
        if (in.Eof())
            return;
        in.InputItem();  // the title
    }
    while (!in.Eof()) {
        EntradaTID e;
        e.texto = in.InputItem();
        if (vb::Trim(e.texto) == u"FIN" || in.Eof())
            return;
        const QString inicio = in.InputItem();
        if (in.Eof())
            return;
        const QString largo = in.InputItem();
        if (in.Eof())
            return;
        e.columna = in.InputItem();
        e.inicio = IntegerField(inicio);
        e.largo = IntegerField(largo);
        t.entradas.push_back(e);
    }
}

// Form 2: one tag a line. Field tags before the first "<label>" belong to
// no entry and are ignored.
void ReadTags(vb::InputBuffer& in, TablaTID& t)
{
    bool inEntry = false;
    while (!in.Eof()) {
        const QString line = vb::Trim(in.LineInput());
        const QString tag = LeeEtiqueta(line);
        const QString name = vb::LCase(tag);
        if (name == u"</tid>")
            return;
        const QString value = LeeValorEtiqueta(line, tag);
        if (name == u"<sep_char>") {
            t.separador = CodeField(value);
        } else if (name == u"<label>") {
            t.entradas.push_back(EntradaTID{});
            inEntry = true;
        } else if (inEntry) {
            EntradaTID& e = t.entradas.back();
            if (name == u"<channel_text>")
                e.canalTexto = value;
            else if (name == u"<channel_id>")
                e.canalId = value;
            else if (name == u"<text>")
                e.texto = value;
            else if (name == u"<start>")
                e.inicio = IntegerField(value);
            else if (name == u"<length>")
                e.largo = IntegerField(value);
            else if (name == u"<column>")
                e.columna = value;
        }
    }
}

} // namespace

std::optional<ErrorInfo> ComInitTablaTID(EtiquetasTID& tablas, int puerto, const QString& plantilla)
{
    if (puerto < 0 || puerto >= EtiquetasTID::kPuertos)
        return ErrorInfo{9, QStringLiteral("Veltrano"), vb::ErrorDescription(9)};
    TablaTID& t = tablas.puertos[std::size_t(puerto)];
    t = TablaTID{};
    // Read in memory: a scratch file per port and second was overwritten by
    // two ports loading at once and left behind by a failed load.
    vb::InputBuffer in(plantilla);
    try {
        if (in.Eof())
            return std::nullopt;
        const QString first = in.InputItem();
        if (vb::UCase(vb::Trim(first)).startsWith(QStringLiteral("<TID>")))
            ReadTags(in, t);
        else
            ReadFields(in, first, t);
    } catch (const vb::VbError& e) {
        return ToErrorInfo(e);
    }
    return std::nullopt;
}

QString TextoErrorTID(const QString& ventana, int puerto, const QString& plantilla, const ErrorInfo& e)
{
    return ErrorText(ventana + QStringLiteral(". ComInitTablaTID(") + vb::CStr(puerto) + QStringLiteral(", ")
                         + plantilla + u')',
                     e);
}

AccionesTrama TablaBusca(const EtiquetasTID& tablas, const QString& trama, int puerto,
                         const ContextoTrama& contexto)
{
    AccionesTrama out;
    if (puerto < 0 || puerto >= EtiquetasTID::kPuertos)
        return out;
    for (const EntradaTID& e : tablas.puertos[std::size_t(puerto)].entradas) {
        if (!e.canalTexto.isEmpty() && !trama.contains(e.canalTexto))
            continue;
        qsizetype anchor = 1;
        if (!e.texto.isEmpty()) {
            anchor = trama.indexOf(e.texto) + 1;
            if (anchor == 0)
                continue;
        }
        AccionTrama a;
        a.valor = TomaTrama(trama, anchor + e.texto.size() + e.inicio - 1, e.largo);
        if (!e.columna.isEmpty()) {
            const qsizetype i = contexto.claves.indexOf(e.columna);
            if (i < 0)
                continue;
            a.tipo = AccionTrama::Tipo::Caracteristica;
            a.indice = int(i + 1);
        } else if (!e.canalId.isEmpty()) {
            qsizetype i = -1;
            try {
                const double id = vb::Val(e.canalId);
                for (qsizetype k = 0; k < contexto.canales.size() && i < 0; ++k)
                    if (vb::Val(contexto.canales.at(k)) == id)
                        i = k;
            } catch (const vb::VbError&) {
                // A channel out of the runtime's range names no characteristic.
            }
            if (i < 0)
                continue;
            a.tipo = AccionTrama::Tipo::Caracteristica;
            a.indice = int(i + 1);
        } else {
            a.tipo = AccionTrama::Tipo::Celda;
        }
        out.push_back(a);
    }
    return out;
}

} // namespace vt
