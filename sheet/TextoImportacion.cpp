#include "sheet/TextoImportacion.h"

namespace vt {

std::vector<LineaImportacion> LeeTextoImportacion(const QString& texto)
{
    std::vector<LineaImportacion> lineas;
    LineaImportacion linea;
    bool contenido = false;   // the pending line holds more than line feeds
    // A cell is the run of characters since the last tab or carriage
    // return, less the control characters other than the line feed: taken
    // whole when it holds none of them.
    qsizetype inicio = 0;
    bool limpia = true;
    const auto celda = [&](qsizetype fin) {
        if (limpia) {
            linea << texto.sliced(inicio, fin - inicio);
        } else {
            QString c;
            for (qsizetype k = inicio; k < fin; ++k) {
                const char16_t u = texto.at(k).unicode();
                if (u == u'\n' || u >= 32)
                    c += texto.at(k);
            }
            linea << c;
        }
        inicio = fin + 1;
        limpia = true;
    };
    const qsizetype n = texto.size();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = texto.at(k).unicode();
        if (c == u'\t') {
            celda(k);
            contenido = true;
        } else if (c == u'\r') {
            celda(k);
            const qsizetype celdas = linea.size();
            lineas.push_back(std::move(linea));
            // The next line is most likely as wide.
            linea = LineaImportacion();
            linea.reserve(celdas);
            contenido = false;
        } else if (c >= 32) {
            contenido = true;
        } else if (c != u'\n') {
            limpia = false;
        }
    }
    if (contenido) {
        celda(n);
        lineas.push_back(std::move(linea));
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
    // An unquoted field is the run of characters since it began: taken
    // whole where it ends.
    qsizetype inicio = 0;
    const auto cierraSinComillas = [&](qsizetype fin) {
        if (estado == Estado::SinComillas)
            campo = texto.sliced(inicio, fin - inicio);
    };
    const auto finRegistro = [&] {
        registro << campo;
        campo.clear();
        const qsizetype campos = registro.size();
        registros.push_back(std::move(registro));
        // The next record is most likely as wide.
        registro = QStringList();
        registro.reserve(campos);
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
                cierraSinComillas(k);
                registro << campo;
                campo.clear();
                estado = Estado::InicioCampo;
            } else if (finLinea) {
                cierraSinComillas(k);
                finRegistro();
            } else {
                if (estado == Estado::InicioCampo)
                    inicio = k;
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
    if (estado != Estado::InicioCampo || !registro.isEmpty()) {
        cierraSinComillas(n);
        finRegistro();
    }
    return registros;
}

QString TextoDesdeCSV(const std::vector<QStringList>& registros)
{
    qsizetype largo = 0;
    for (const QStringList& r : registros) {
        for (const QString& c : r)
            largo += c.size() + 1;
        largo += 2;
    }
    QString out;
    out.reserve(largo);
    for (const QStringList& r : registros) {
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (i > 0)
                out += u'\t';
            const QString& celda = r[i];
            // Most cells hold no break nor tab: copied as they are.
            if (!celda.contains(u'\r') && !celda.contains(u'\t')) {
                out += celda;
                continue;
            }
            QString c = celda;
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
