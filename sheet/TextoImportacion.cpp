#include "sheet/TextoImportacion.h"

namespace vt {

std::vector<LineaImportacion> LeeTextoImportacion(const QString& texto)
{
    std::vector<LineaImportacion> lineas;
    LineaImportacion linea;
    QString celda;
    bool contenido = false;   // the pending line holds more than line feeds
    for (QChar ch : texto) {
        const char16_t c = ch.unicode();
        if (c == u'\t') {
            linea << celda;
            celda.clear();
            contenido = true;
        } else if (c == u'\r') {
            linea << celda;
            lineas.push_back(linea);
            linea.clear();
            celda.clear();
            contenido = false;
        } else if (c == u'\n') {
            celda += ch;
        } else if (c >= 32) {
            celda += ch;
            contenido = true;
        }
    }
    if (contenido) {
        linea << celda;
        lineas.push_back(linea);
    }
    return lineas;
}

std::optional<std::vector<QStringList>> SeparaCSV(const QString& texto, ErrorCSV* error)
{
    std::vector<QStringList> registros;
    QStringList registro;
    QString campo;
    int linea = 1, columna = 0;
    int lineaComilla = 0, columnaComilla = 0;
    enum class Estado { InicioCampo, SinComillas, EnComillas, TrasComilla } estado = Estado::InicioCampo;
    const auto falla = [&](int l, int c, const char* motivo) -> std::optional<std::vector<QStringList>> {
        if (error)
            *error = ErrorCSV{l, c, QString::fromLatin1(motivo)};
        return std::nullopt;
    };
    const auto finRegistro = [&] {
        registro << campo;
        campo.clear();
        registros.push_back(registro);
        registro.clear();
        estado = Estado::InicioCampo;
    };
    const qsizetype n = texto.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QChar ch = texto.at(k);
        ++columna;
        const bool finLinea = ch == u'\r' || ch == u'\n';
        switch (estado) {
        case Estado::InicioCampo:
        case Estado::SinComillas:
            if (ch == u'"') {
                if (estado == Estado::SinComillas)
                    return falla(linea, columna, "quote inside an unquoted field");
                estado = Estado::EnComillas;
                lineaComilla = linea;
                columnaComilla = columna;
            } else if (ch == u',') {
                registro << campo;
                campo.clear();
                estado = Estado::InicioCampo;
            } else if (finLinea) {
                finRegistro();
            } else {
                campo += ch;
                estado = Estado::SinComillas;
            }
            break;
        case Estado::EnComillas:
            if (ch == u'"') {
                if (k + 1 < n && texto.at(k + 1) == u'"') {
                    campo += ch;
                    ++k;
                    ++columna;
                } else {
                    estado = Estado::TrasComilla;
                }
            } else {
                campo += ch;
            }
            break;
        case Estado::TrasComilla:
            if (ch == u',') {
                registro << campo;
                campo.clear();
                estado = Estado::InicioCampo;
            } else if (finLinea) {
                finRegistro();
            } else {
                return falla(linea, columna, "text after a closing quote");
            }
            break;
        }
        if (finLinea) {
            // CR LF is one line end.
            if (ch == u'\r' && k + 1 < n && texto.at(k + 1) == u'\n') {
                if (estado == Estado::EnComillas)
                    campo += u'\n';
                ++k;
            }
            ++linea;
            columna = 0;
        }
    }
    if (estado == Estado::EnComillas)
        return falla(lineaComilla, columnaComilla, "quote never closed");
    if (estado != Estado::InicioCampo || !registro.isEmpty())
        finRegistro();
    return registros;
}

QString TextoDesdeCSV(const std::vector<QStringList>& registros)
{
    QString out;
    for (const QStringList& r : registros) {
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (i > 0)
                out += u'\t';
            QString c = r[i];
            c.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            c.replace(u'\r', u'\n');
            c.replace(u'\t', u' ');
            out += c;
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace vt
