#include "core/selection/Filtros.h"

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "platform/vb/Vb.h"

namespace vt {

namespace {

// The operator ending `upper` and its length; 0 without one.
int largoOperadorFinal(const QString& upper)
{
    static const char* const ops[] = {"NOT LIKE", "BETWEEN", "LIKE", ">=", "<=", "<>", "=", "<", ">"};
    for (const char* op : ops)
        if (upper.endsWith(QLatin1String(op)))
            return int(qstrlen(op));
    return 0;
}

QString sinCorchetes(QString s)
{
    if (s.startsWith(u'['))
        s.remove(0, 1);
    if (s.endsWith(u']'))
        s.chop(1);
    return vb::Trim(s);
}

} // namespace

QString TipoCampoFiltro(const QString& texto, const ArregloCaracteristicas& caracteristicas)
{
    const int op = largoOperadorFinal(vb::UCase(texto));
    const QString antes = vb::RTrim(vb::Left(texto, texto.size() - op));
    const qsizetype blanco = antes.lastIndexOf(u' ');
    const QString nombre = sinCorchetes(vb::Trim(antes.mid(blanco + 1)));
    const QString u = vb::UCase(nombre);
    for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
        if (vb::UCase(caracteristicas[i].ClaveCar) != u)
            continue;
        const QString t = vb::UCase(vb::Trim(caracteristicas[i].TipoAnalisis));
        if (t == u"V" || t == u"A")
            return QStringLiteral("*NUM*") + nombre;
        if (t == u"D" || t == u"L")
            return QStringLiteral("*TXT*") + nombre;
        return QStringLiteral("*BAD*") + nombre;
    }
    static const QStringList texto_ = {"DATETIME", "FECHA", "OPERATOR", "OPERADOR", "LOG", "BITACORA"};
    static const QStringList numero = {"N", "SHIFT", "TURNO"};
    if (texto_.contains(u))
        return QStringLiteral("*TXT*") + nombre;
    if (numero.contains(u))
        return QStringLiteral("*NUM*") + nombre;
    return QStringLiteral("*BAD*") + nombre;
}

QString TipoCampoFiltro(const QString& texto)
{
    return TipoCampoFiltro(texto, Globales().Caracteristicas);
}

AyudaFiltroT AyudaFiltroTexto(const QString& texto, const ArregloCaracteristicas& caracteristicas)
{
    AyudaFiltroT r;
    r.texto = texto;
    if (vb::Trim(texto).size() < 2)
        return r;
    const QString u = vb::UCase(texto);
    enum { Ninguno, Like, Compara, Entre } fin = Ninguno;
    if (u.endsWith(QLatin1String("LIKE")))
        fin = Like;
    else if (u.endsWith(u'=') || u.endsWith(u'<') || u.endsWith(u'>'))
        fin = Compara;
    else if (u.endsWith(QLatin1String("BETWEEN")))
        fin = Entre;
    if (fin == Ninguno)
        return r;
    const QString tipo = TipoCampoFiltro(texto, caracteristicas);
    const QString marca = tipo.left(5);
    if (marca == u"*BAD*") {
        r.mensaje = QStringLiteral("El campo ") + tipo.mid(5) + QStringLiteral(" no es válido");
        return r;
    }
    const bool txt = marca == u"*TXT*";
    QString cola;
    int desdeFin = 0;
    if (fin == Like) {
        cola = QStringLiteral(" '% %'");
        desdeFin = 3;
    } else if (fin == Compara) {
        if (!txt)
            return r;
        cola = QStringLiteral(" ' '");
        desdeFin = 2;
    } else {
        cola = txt ? QStringLiteral(" ' ' and ''") : QStringLiteral("   and ");
        desdeFin = txt ? 9 : 6;
    }
    r.cambia = true;
    r.texto = texto + cola;
    r.selInicio = int(r.texto.size()) - desdeFin;
    r.selLargo = 1;
    return r;
}

QList<ColumnaFiltro> ColumnasFiltro(const ArregloCaracteristicas& caracteristicas)
{
    QList<ColumnaFiltro> out = {
        {QStringLiteral("N"), ColumnaFiltro::Numero},        {QStringLiteral("FECHA"), ColumnaFiltro::Fecha},
        {QStringLiteral("TURNO"), ColumnaFiltro::Texto},     {QStringLiteral("OPERADOR"), ColumnaFiltro::Texto},
        {QStringLiteral("BITACORA"), ColumnaFiltro::Texto},  {QStringLiteral("FLAGS"), ColumnaFiltro::Texto},
    };
    for (qsizetype i = 1; i < caracteristicas.size(); ++i) {
        const QString t = vb::UCase(vb::Trim(caracteristicas[i].TipoAnalisis));
        out.append({caracteristicas[i].ClaveCar,
                    t == u"V" || t == u"A" ? ColumnaFiltro::Numero : ColumnaFiltro::Texto});
    }
    return out;
}

namespace {

struct Token {
    enum Tipo { Fin, Nombre, Columna, Numero, Texto, FechaLit, Op, Abre, Cierra, Coma } tipo = Fin;
    QString texto;   // upper-cased word, operator, or the literal's value
    int pos = 0;     // 1-based
};

// Message items of the selection texts.
constexpr int kSeccion = 48;
enum Falta {
    FaltaValor = 31,
    FaltaColumna = 32,
    TextoAbierto = 33,
    CaracterNoValido = 34,
    FaltaOperador = 35,
    FaltaParentesis = 36,
    SobraTexto = 37,
    FechaNoValida = 38,
};

struct Rechazo {
    int pos;
    int falta;
};

class Analizador {
public:
    Analizador(const QString& s, const QList<ColumnaFiltro>& columnas, const QString& tipo)
        : s_(s), columnas_(columnas), tipo_(tipo)
    {
    }

    FiltroSQL run()
    {
        FiltroSQL r;
        try {
            try {
                lexico();
            } catch (const Rechazo& e) {
                // The parser reports the first fault in reading order: a
                // bad character after a misplaced word names the word.
                lexico_ = e;
                toks_.append({Token::Fin, QString(), e.pos});
            }
            r.sql = expresion();
            if (actual().tipo != Token::Fin || lexico_.pos > 0)
                throw Rechazo{actual().pos, SobraTexto};
            r.params = params_;
        } catch (Rechazo e) {
            if (lexico_.pos > 0 && e.pos >= lexico_.pos)
                e = lexico_;
            r = FiltroSQL();
            r.valido = false;
            r.posicion = e.pos;
            r.error = LangText(30, kSeccion) + u' ' + vb::CStr(e.pos) + QStringLiteral(": ") +
                      LangText(e.falta, kSeccion);
        }
        return r;
    }

private:
    void lexico()
    {
        const qsizetype n = s_.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = s_[i];
            const int pos = int(i) + 1;
            if (c.isSpace()) {
                ++i;
            } else if (c == u'\'') {
                QString v;
                ++i;
                for (;;) {
                    if (i >= n)
                        throw Rechazo{pos, TextoAbierto};
                    if (s_[i] == u'\'') {
                        if (i + 1 < n && s_[i + 1] == u'\'') {
                            v += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    v += s_[i++];
                }
                toks_.append({Token::Texto, v, pos});
            } else if (c == u'#') {
                const qsizetype fin = s_.indexOf(u'#', i + 1);
                if (fin < 0)
                    throw Rechazo{pos, TextoAbierto};
                toks_.append({Token::FechaLit, s_.mid(i + 1, fin - i - 1), pos});
                i = fin + 1;
            } else if (c == u'[') {
                // "]]" is a "]" of the name, as the database writes it.
                QString nombre;
                qsizetype j = i + 1;
                for (;;) {
                    if (j >= n)
                        throw Rechazo{pos, TextoAbierto};
                    if (s_[j] == u']') {
                        if (j + 1 < n && s_[j + 1] == u']') {
                            nombre += u']';
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    nombre += s_[j++];
                }
                toks_.append({Token::Columna, nombre, pos});
                i = j + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && s_[i + 1].isDigit())) {
                qsizetype j = i;
                while (j < n && s_[j].isDigit())
                    ++j;
                if (j < n && s_[j] == u'.')
                    for (++j; j < n && s_[j].isDigit();)
                        ++j;
                if (j < n && (s_[j] == u'e' || s_[j] == u'E')) {
                    qsizetype k = j + 1;
                    if (k < n && (s_[k] == u'+' || s_[k] == u'-'))
                        ++k;
                    if (k < n && s_[k].isDigit()) {
                        while (k < n && s_[k].isDigit())
                            ++k;
                        j = k;
                    }
                }
                if (j < n && (s_[j].isLetter() || s_[j] == u'_'))
                    throw Rechazo{int(j) + 1, CaracterNoValido};
                toks_.append({Token::Numero, s_.mid(i, j - i), pos});
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                while (j < n && (s_[j].isLetterOrNumber() || s_[j] == u'_'))
                    ++j;
                toks_.append({Token::Nombre, s_.mid(i, j - i), pos});
                i = j;
            } else if (c == u'<' || c == u'>' || c == u'=') {
                QString op(c);
                if (i + 1 < n && ((c == u'<' && (s_[i + 1] == u'>' || s_[i + 1] == u'=')) ||
                                  (c == u'>' && s_[i + 1] == u'=')))
                    op += s_[i + 1];
                toks_.append({Token::Op, op, pos});
                i += op.size();
            } else if (c == u'-') {
                // Only a sign in front of a number; "--" starts a comment.
                if (i + 1 < n && (s_[i + 1].isDigit() || s_[i + 1] == u'.')) {
                    toks_.append({Token::Op, QStringLiteral("-"), pos});
                    ++i;
                } else {
                    throw Rechazo{pos, CaracterNoValido};
                }
            } else if (c == u'(') {
                toks_.append({Token::Abre, QStringLiteral("("), pos});
                ++i;
            } else if (c == u')') {
                toks_.append({Token::Cierra, QStringLiteral(")"), pos});
                ++i;
            } else if (c == u',') {
                toks_.append({Token::Coma, QStringLiteral(","), pos});
                ++i;
            } else {
                throw Rechazo{pos, CaracterNoValido};
            }
        }
        toks_.append({Token::Fin, QString(), int(n) + 1});
    }

    const Token& actual() const { return toks_[k_]; }
    bool esPalabra(const char* w) const
    {
        return actual().tipo == Token::Nombre && vb::UCase(actual().texto) == QLatin1String(w);
    }
    bool tomaPalabra(const char* w)
    {
        if (!esPalabra(w))
            return false;
        ++k_;
        return true;
    }
    void exigePalabra(const char* w)
    {
        if (!tomaPalabra(w))
            throw Rechazo{actual().pos, FaltaOperador};
    }

    QString expresion()
    {
        QString e = conjuncion();
        while (tomaPalabra("OR"))
            e += QStringLiteral(" OR ") + conjuncion();
        return e;
    }
    QString conjuncion()
    {
        QString e = negacion();
        while (tomaPalabra("AND"))
            e += QStringLiteral(" AND ") + negacion();
        return e;
    }
    QString negacion()
    {
        if (tomaPalabra("NOT"))
            return QStringLiteral("NOT ") + negacion();
        return predicado();
    }

    // A parenthesis opens a nested condition; "(SELECT" is refused by the
    // operand rule, since SELECT names no column.
    QString predicado()
    {
        if (actual().tipo == Token::Abre) {
            const int pos = actual().pos;
            ++k_;
            const QString e = expresion();
            if (actual().tipo != Token::Cierra)
                throw Rechazo{actual().tipo == Token::Fin ? pos : actual().pos, FaltaParentesis};
            ++k_;
            return u'(' + e + u')';
        }
        const ColumnaFiltro* col = nullptr;
        const QString izq = operando(nullptr, &col);
        if (actual().tipo == Token::Op && actual().texto != u"-") {
            const QString op = actual().texto;
            ++k_;
            return izq + u' ' + op + u' ' + operando(col);
        }
        if (tomaPalabra("IS")) {
            const bool no = tomaPalabra("NOT");
            exigePalabra("NULL");
            return izq + (no ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        const bool no = tomaPalabra("NOT");
        const QString neg = no ? QStringLiteral(" NOT") : QString();
        if (tomaPalabra("LIKE"))
            return izq + neg + QStringLiteral(" LIKE ") + operando(col, nullptr, true);
        if (tomaPalabra("BETWEEN")) {
            const QString a = operando(col);
            exigePalabra("AND");
            return izq + neg + QStringLiteral(" BETWEEN ") + a + QStringLiteral(" AND ") + operando(col);
        }
        if (tomaPalabra("IN")) {
            if (actual().tipo != Token::Abre)
                throw Rechazo{actual().pos, FaltaParentesis};
            ++k_;
            QString lista = operando(col);
            while (actual().tipo == Token::Coma) {
                ++k_;
                lista += QStringLiteral(", ") + operando(col);
            }
            if (actual().tipo != Token::Cierra)
                throw Rechazo{actual().pos, FaltaParentesis};
            ++k_;
            return izq + neg + QStringLiteral(" IN (") + lista + u')';
        }
        throw Rechazo{actual().pos, FaltaOperador};
    }

    // A column or a literal; literals become parameters, shaped after the
    // column they are compared with (a text on the date column is a date).
    QString operando(const ColumnaFiltro* contra, const ColumnaFiltro** esCol = nullptr, bool patron = false)
    {
        const Token t = actual();
        switch (t.tipo) {
        case Token::Nombre:
        case Token::Columna: {
            const QString u = vb::UCase(vb::Trim(t.texto));
            for (const ColumnaFiltro& c : columnas_) {
                if (vb::UCase(vb::Trim(c.nombre)) == u) {
                    ++k_;
                    if (esCol)
                        *esCol = &c;
                    return columna(c.nombre);
                }
            }
            throw Rechazo{t.pos, FaltaColumna};
        }
        case Token::Op:
            if (t.texto == u"-" && k_ + 1 < toks_.size() && toks_[k_ + 1].tipo == Token::Numero) {
                k_ += 2;
                return parametro(numero(toks_[k_ - 1], true));
            }
            break;
        case Token::Numero:
            ++k_;
            return parametro(numero(t, false));
        case Token::Texto:
            ++k_;
            if (!patron && contra && contra->clase == ColumnaFiltro::Fecha && vb::IsDate(t.texto))
                return parametro(vb::FromDate(vb::CDate(t.texto)));
            return parametro(t.texto);
        case Token::FechaLit:
            ++k_;
            if (!vb::IsDate(t.texto))
                throw Rechazo{t.pos, FechaNoValida};
            return parametro(vb::FromDate(vb::CDate(t.texto)));
        default:
            break;
        }
        throw Rechazo{t.pos, FaltaValor};
    }

    // Whole numbers go in as integers, so that a column kept as text (or
    // as a small integer) compares them as the user wrote them.
    // A number beyond the range of a double is a wrong value at its place.
    static QVariant numero(const Token& t, bool negativo)
    {
        const QString& texto = t.texto;
        double v;
        try {
            v = vb::Val(texto) * (negativo ? -1 : 1);
        } catch (const vb::VbError&) {
            throw Rechazo{t.pos, FaltaValor};
        }
        bool entero = texto.size() <= 15;
        for (QChar c : texto)
            entero = entero && c.isDigit();
        return entero ? QVariant(qint64(v)) : QVariant(v);
    }

    QString parametro(const QVariant& v)
    {
        params_.append(v);
        return QStringLiteral("?");
    }

    QString columna(const QString& nombre) const { return NombreSQL(tipo_, nombre); }

    QString s_;
    const QList<ColumnaFiltro>& columnas_;
    QString tipo_;
    QList<Token> toks_;
    qsizetype k_ = 0;
    QVariantList params_;
    Rechazo lexico_{0, 0};
};

} // namespace

FiltroSQL AnalizaFiltro(const QString& filtro, const QList<ColumnaFiltro>& columnas, const QString& tipo)
{
    if (vb::Trim(filtro).isEmpty())
        return {};
    return Analizador(filtro, columnas, tipo).run();
}

QString ReemplazaAlias(const QString& filtro, const ArregloCaracteristicas& caracteristicas)
{
    static const std::pair<const char*, const char*> alias[] = {
        {"DATETIME", "FECHA"}, {"SHIFT", "TURNO"}, {"OPERATOR", "OPERADOR"}, {"LOG", "BITACORA"}};
    QString out = filtro;
    for (const auto& [ingles, propio] : alias) {
        bool esCaracteristica = false;
        for (qsizetype i = 1; i < caracteristicas.size(); ++i)
            esCaracteristica |= vb::UCase(vb::Trim(caracteristicas[i].ClaveCar)) == QLatin1String(ingles);
        if (!esCaracteristica)
            out.replace(u'[' + QLatin1String(ingles) + u']', QLatin1String(propio), Qt::CaseInsensitive);
    }
    return out;
}

} // namespace vt
