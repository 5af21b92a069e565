/*
 * Reads the menu entries an installation defines and turns a chosen entry into a program with its
 * arguments. LeeMenuOMX sorts the file's items into one command list per section. PreparaComando
 * later splits an entry's command line with DivideLinea and, for the mode "PATH", appends the
 * current selection. ArmaComando puts the same selection tags into a single text instead of a
 * list. Nothing is kept between calls.
 */
#include "core/config/MenuUsuario.h"

#include "platform/vb/FileIO.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

namespace vt {

MenusUsuarioOMX LeeMenuOMX(const QString& path)
{
    MenusUsuarioOMX m;
    vb::VbFile f;
    f.Open(path, vb::OpenMode::Input);
    // Points at the list inside `m` that receives entries. It is null before the first header and
    // in a section without a list, whose items are then skipped.
    QList<ComandoUsuario>* seccion = nullptr;
    bool richText = false;
    while (!f.Eof()) {
        const QString item = f.InputItem();
        if (item.startsWith(u'[')) {
            const QString nombre = item.mid(1);
            seccion = nullptr;
            richText = false;
            // The closing bracket is part of the compared text, and upper and lower case differ,
            // so "[Main]" is not recognised.
            if (nombre == QLatin1String("MAIN]"))
                seccion = &m.ComandosMain;
            else if (nombre == QLatin1String("GRAPH]"))
                seccion = &m.ComandosGraph;
            else if (nombre == QLatin1String("REPORT]"))
                seccion = &m.ComandosReport;
            else if (nombre == QLatin1String("TOOL]"))
                seccion = &m.ComandosTool;
            else if (nombre == QLatin1String("RICHTEXT]"))
                richText = true;
            continue;
        }
        // Only the first item after [RICHTEXT] is taken, even a blank one; the rest up to the next
        // header is skipped.
        if (richText) {
            m.EditorRichText = item;
            richText = false;
            continue;
        }
        if (!seccion || vb::Trim(item).isEmpty())
            continue;
        ComandoUsuario e;
        e.caption = item;
        // These two items are taken without the header test, so each entry needs exactly three
        // items. At the end of the file the absent ones stay empty.
        e.comando = f.Eof() ? QString() : f.InputItem();
        e.modo = f.Eof() ? QString() : f.InputItem();
        *seccion << e;
    }
    f.Close();
    return m;
}

QString ArmaComando(const ContextoComando& c)
{
    QString s = QStringLiteral("OPER:") + c.usuario;
    const auto add = [&s](const char* tag, const QString& code) {
        if (!vb::Trim(code).isEmpty())
            s += QLatin1String(tag) + code;
    };
    add(" ESTA:", c.estacion);
    add(" MAQI:", c.maquina);
    add(" PART:", c.producto);
    add(" FORM:", c.formato);
    // Unlike the codes above, both tags are written even when their text is blank.
    if (c.rejillaVisible)
        s += QStringLiteral(" CARA:") + c.caracteristica + QStringLiteral(" VALO:") + c.valor;
    return s;
}

QStringList DivideLinea(const QString& linea)
{
    QStringList out;
    QString cur;
    // `any` tells an empty quoted word from no word at all: a "" b gives three words, while two
    // blanks in a row add none.
    bool quoted = false, any = false;
    for (const QChar ch : linea) {
        if (ch == u'"') {
            quoted = !quoted;
            any = true;
        } else if (ch == u' ' && !quoted) {
            if (any)
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    // The last word has no blank after it; an unclosed quote also ends here.
    if (any)
        out << cur;
    return out;
}

ProgramaUsuario PreparaComando(const ComandoUsuario& e, const ContextoComando& c)
{
    ProgramaUsuario p;
    QStringList words = DivideLinea(e.comando);
    // An empty command line gives an empty program name and no arguments.
    p.programa = words.value(0);
    p.argumentos = words.mid(1);
    if (e.modo != QLatin1String("PATH"))
        return p;
    p.argumentos << QStringLiteral("OPER:") + c.usuario;
    const auto add = [&p](const char* tag, const QString& code) {
        if (!vb::Trim(code).isEmpty())
            p.argumentos << QLatin1String(tag) + code;
    };
    add("ESTA:", c.estacion);
    add("MAQI:", c.maquina);
    add("PART:", c.producto);
    add("FORM:", c.formato);
    if (c.rejillaVisible) {
        p.argumentos << QStringLiteral("CARA:") + c.caracteristica;
        p.argumentos << QStringLiteral("VALO:") + c.valor;
    }
    return p;
}

} // namespace vt
