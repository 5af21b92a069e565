#include "sheet/TextoImportacion.h"

#include "core/Paralelo.h"

#include <algorithm>
#include <string>

namespace vt {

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

QString TextoImportacionDelPortapapeles(const QString& texto)
{
    QString t;
    t.reserve(texto.size());
    for (qsizetype k = 0; k < texto.size(); ++k) {
        const QChar c = texto.at(k);
        if (c == u'\r' && k + 1 < texto.size() && texto.at(k + 1) == u'\n')
            continue;   // the line feed of CR LF ends the line below
        t += c == u'\n' ? QChar(u'\r') : c;
    }
    return t;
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

QString TextoDeTramo(const char16_t* texto, const TramoCelda& t)
{
    if (t.limpia)
        return QString(reinterpret_cast<const QChar*>(texto + t.inicio), t.fin - t.inicio);
    QString c;
    for (qsizetype k = t.inicio; k < t.fin; ++k)
        if (texto[k] == u'\n' || texto[k] >= 32)
            c += QChar(texto[k]);
    return c;
}

qsizetype InicioLineaDesde(const char16_t* texto, qsizetype n, qsizetype desde)
{
    if (desde <= 0)
        return 0;
    for (qsizetype k = desde - 1; k < n; ++k)
        if (texto[k] == u'\r')
            return k + 1;
    return n;
}

std::vector<LineaImportacion> LeeTextoImportacion(const QString& texto)
{
    std::vector<LineaImportacion> lineas;
    LineaImportacion linea;
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.utf16());
    RecorreTextoImportacion(
        p, texto.size(), 0, texto.size(), [&](const TramoCelda& t) { linea << TextoDeTramo(p, t); },
        [&] {
            const qsizetype celdas = linea.size();
            lineas.push_back(std::move(linea));
            // The next line is most likely as wide.
            linea = LineaImportacion();
            linea.reserve(celdas);
        });
    return lineas;
}

namespace {

// The CSV records that begin in [desde, hasta) of p (length n), `desde` the
// start of a record, as TextoImportacion lines appended to `out`: cells
// joined by tabs, each line ended by CR LF, a line break inside a cell a
// line feed, a tab a blank. False where the text breaks the rules (where
// exactly, SeparaCSV says).
bool CsvATexto(const char16_t* p, qsizetype n, qsizetype desde, qsizetype hasta, std::u16string& out)
{
    qsizetype k = desde;
    const auto finLinea = [&] {
        k += p[k] == u'\r' && k + 1 < n && p[k + 1] == u'\n' ? 2 : 1;
        out += u"\r\n";
    };
    while (k < n && k < hasta) {
        // One record: its fields until a line break outside quotes.
        for (;;) {
            if (k < n && p[k] == u'"') {
                ++k;
                for (;;) {
                    if (k >= n)
                        return false;   // a quote never closed
                    const char16_t c = p[k];
                    if (c == u'"') {
                        if (k + 1 < n && p[k + 1] == u'"') {
                            out += u'"';
                            k += 2;
                            continue;
                        }
                        ++k;
                        break;
                    }
                    if (c == u'\r') {
                        out += u'\n';
                        k += k + 1 < n && p[k + 1] == u'\n' ? 2 : 1;
                        continue;
                    }
                    out += c == u'\t' ? u' ' : c;
                    ++k;
                }
                if (k < n && p[k] != u',' && p[k] != u'\r' && p[k] != u'\n')
                    return false;   // text after a closing quote
            } else {
                const qsizetype inicio = k;
                while (k < n) {
                    const char16_t c = p[k];
                    if (c == u',' || c == u'\r' || c == u'\n')
                        break;
                    if (c == u'"')
                        return false;   // a quote inside an unquoted field
                    ++k;
                }
                // An unquoted field is copied as it lies, its tabs as blanks.
                const std::size_t desdeOut = out.size();
                out.append(reinterpret_cast<const char16_t*>(p + inicio), std::size_t(k - inicio));
                std::replace(out.begin() + qsizetype(desdeOut), out.end(), u'\t', u' ');
            }
            // The field ends the text, the field or the record.
            if (k >= n) {
                out += u"\r\n";
                return true;
            }
            if (p[k] == u',') {
                out += u'\t';
                ++k;
                continue;
            }
            finLinea();
            break;
        }
    }
    return true;
}

} // namespace

std::optional<QString> TextoImportacionDeCSV(const QString& texto, ErrorCSV* error, std::size_t minimoBloque)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    const std::size_t bloques = std::max<std::size_t>(BloquesPara(std::size_t(n), std::max<std::size_t>(minimoBloque, 1)), 1);
    // Inside quotes or not at a point is the parity of the quotes before
    // it, for a text that keeps the rules; where it breaks them, the block
    // holding the first break still starts where the reading alone would.
    std::vector<qsizetype> comillas(bloques, 0), inicios(bloques + 1, n);
    const auto corte = [&](std::size_t b) { return qsizetype(std::size_t(n) * b / bloques); };
    EnBloques(bloques, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
        for (std::size_t b = desde; b < hasta; ++b)
            comillas[b] = std::count(p + corte(b), p + corte(b + 1), u'"');
    });
    std::vector<bool> dentro(bloques, false);
    qsizetype total = 0;
    for (std::size_t b = 0; b < bloques; ++b) {
        dentro[b] = total % 2 != 0;
        total += comillas[b];
    }
    bool roto = total % 2 != 0;
    // Each block's records begin after the first line break outside quotes
    // from its cut on.
    EnBloques(bloques, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
        for (std::size_t b = desde; b < hasta; ++b) {
            if (b == 0) {
                inicios[0] = 0;
                continue;
            }
            bool en = dentro[b];
            qsizetype k = corte(b);
            for (; k < n; ++k) {
                const char16_t c = p[k];
                if (c == u'"')
                    en = !en;
                else if (!en && (c == u'\n' || (c == u'\r' && !(k + 1 < n && p[k + 1] == u'\n'))))
                    break;
            }
            inicios[b] = std::min(k + 1, n);
        }
    });
    std::vector<std::u16string> partes(bloques);
    std::vector<char> fallas(bloques, 0);
    if (!roto)
        EnBloques(bloques, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
            for (std::size_t b = desde; b < hasta; ++b) {
                const qsizetype a = inicios[b], z = std::max(inicios[b], inicios[b + 1]);
                if (a < z) {
                    partes[b].reserve(std::size_t(z - a) + 64);
                    fallas[b] = !CsvATexto(p, n, a, z, partes[b]);
                }
            }
        });
    for (char f : fallas)
        roto = roto || f;
    if (roto) {
        // The reading alone says where.
        ErrorCSV e;
        const auto registros = SeparaCSV(texto, &e);
        if (!registros) {
            if (error)
                *error = e;
            return std::nullopt;
        }
        return TextoDesdeCSV(*registros);
    }
    std::vector<qsizetype> desdeOut(bloques + 1, 0);
    for (std::size_t b = 0; b < bloques; ++b)
        desdeOut[b + 1] = desdeOut[b] + qsizetype(partes[b].size());
    QString out(desdeOut[bloques], Qt::Uninitialized);
    char16_t* destino = reinterpret_cast<char16_t*>(out.data());
    EnBloques(bloques, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
        for (std::size_t b = desde; b < hasta; ++b)
            std::copy(partes[b].begin(), partes[b].end(), destino + desdeOut[b]);
    });
    return out;
}

} // namespace vt
