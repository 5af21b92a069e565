#include "sheet/Importacion.h"

#include "core/kinds/ConexionBD.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "core/TextoBitacora.h"
#include "core/selection/Periodos.h"
#include "platform/LayerError.h"
#include "platform/db/Backend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "sheet/BanderasFila.h"
#include "sheet/Captura.h"
#include "sheet/Exportacion.h"
#include "sheet/ValidaImportacion.h"

#include <algorithm>

namespace vt {

namespace {

constexpr int kCampoFecha = 1, kCampoTurno = 2, kCampoOperador = 3, kCampoBitacora = 4, kCampoFlags = 5;

// One line's writes as one unit inside the import's transaction.
class GrupoLinea {
public:
    explicit GrupoLinea(db::Conexion& con) : b_(con.backend()) { b_->beginGroup(); }
    ~GrupoLinea()
    {
        if (abierto_)
            b_->endGroup(false);
    }
    void confirma()
    {
        abierto_ = false;
        b_->endGroup(true);
    }
    GrupoLinea(const GrupoLinea&) = delete;
    GrupoLinea& operator=(const GrupoLinea&) = delete;

private:
    db::Backend* b_;
    bool abierto_ = true;
};

bool esNumerico(int tipo)
{
    switch (tipo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
    case db::adtype::Single:
    case db::adtype::Double:
        return true;
    default:
        return false;
    }
}

// A cell's text for the field it goes to: line feeds become CR LF in the
// log book and are dropped elsewhere.
QString textoParaCampo(const QString& celda, int campo)
{
    if (!celda.contains(u'\n'))
        return celda;
    if (campo == kCampoBitacora) {
        QString t = celda;
        return t.replace(u'\n', QStringLiteral("\r\n"));
    }
    QString t = celda;
    return t.remove(u'\n');
}

// The value of an identification field by its type, as the grid's
// recordset takes it.
QVariant valorPorTipo(const db::Field& f, int campo, const QString& texto)
{
    const int tipo = f.Type();
    if (esNumerico(tipo)) {
        const QString t = vb::Trim(texto);
        if (!t.isEmpty() && QStringLiteral(".,-0123456789").contains(t.at(0)))
            return TextoANumero(t);
        return QVariant();
    }
    if (tipo == db::adtype::Date || tipo == db::adtype::DBTimeStamp)
        return vb::FromDate(TextoAFecha(texto));
    const qint64 tam = f.DefinedSize();
    if (tipo == db::adtype::VarWChar || tipo == db::adtype::VarChar) {
        const QString t = vb::Trim(texto);
        return campo == kCampoOperador ? t.left(10) : (tam > 0 ? t.left(tam) : t);
    }
    if (tipo == db::adtype::LongVarWChar || tipo == db::adtype::LongVarChar)
        return texto;
    const QString t = vb::Trim(texto);
    return tam > 0 ? t.left(tam) : t;
}

// The log book a line writes over the row's own (`nueva`: a row not yet in
// the sheet): through the one note rule, so that a signature comes only
// from the signing step and a changed note loses its own.
QVariant valorBitacora(const db::Recordset& rs, const QString& texto, bool nueva = false)
{
    const QString guardado = nueva ? QString() : TextoDeBitacora(rs.value(kCampoBitacora));
    const QString t = TextoBitacoraEditado(guardado, texto);
    return t.isEmpty() ? QVariant() : valorPorTipo(rs.field(kCampoBitacora), kCampoBitacora, t);
}

// The shift of an instant for the TURNO field: its name, or as a number
// where the field is numeric (0 when no shift covers the instant).
QVariant turnoDe(const db::Field& f, double instante)
{
    const QString t = TurnoDeHora(instante);
    if (!esNumerico(f.Type()))
        return t;
    const std::optional<double> n = NumeroCapturado(t);
    return n ? QVariant(*n) : QVariant(0);
}

double fechaDe(const QVariant& v, double porDefecto)
{
    if (v.typeId() == QMetaType::QDateTime)
        return vb::ToDate(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return vb::ToDate(v.toDate());
    if (v.isNull())
        return porDefecto;
    return TextoAFecha(v.toString());
}

} // namespace

namespace {

// A cell of a text as the blocks judged it: 0 left to the full check, 1 the
// number `valor` to store, 2 refused.
struct CeldaRapida {
    std::uint8_t estado = 0;
    double valor = 0;
};

// One line as the import reads it: its cells given as texts, or where they
// lie in the text with the blocks' verdicts.
struct LineaVista {
    const LineaImportacion* celdas = nullptr;
    const char16_t* texto = nullptr;
    const TramoCelda* tramos = nullptr;
    const CeldaRapida* rapidas = nullptr;
    qsizetype ancho = 0;

    QString celda(qsizetype pos) const { return celdas ? (*celdas)[pos] : TextoDeTramo(texto, tramos[pos]); }
    int rapida(qsizetype pos, double* x) const
    {
        if (!rapidas || rapidas[pos].estado == 0)
            return 0;
        *x = rapidas[pos].valor;
        return rapidas[pos].estado;
    }
    LineaImportacion linea() const
    {
        if (celdas)
            return *celdas;
        LineaImportacion l;
        l.reserve(ancho);
        for (qsizetype pos = 0; pos < ancho; ++pos)
            l << celda(pos);
        return l;
    }
};

// What one block of a text found: its lines (first cell, number of cells),
// their cells and the verdicts on them.
struct BloqueLineas {
    std::vector<std::pair<std::size_t, qsizetype>> lineas;
    std::vector<TramoCelda> tramos;
    std::vector<CeldaRapida> rapidas;
};

// Reads TextoImportacion a stretch at a time: the stretch's lines are cut
// into cells by blocks on the machine's cores, which also judge the cells
// whose field (destinos[position]) reads quickly (lectura[field]); then
// unaLinea sees each line in order, and finVentana ends the stretch (its
// lines' views go with it). The blocks touch plain data only.
template <class Linea, class Fin>
void LeeEnBloques(const QString& texto, const std::vector<LecturaRapida>& lectura, const std::vector<int>& destinos,
                  Linea&& unaLinea, Fin&& finVentana)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    constexpr qsizetype kVentana = qsizetype(1) << 20;
    constexpr std::size_t kMinimo = std::size_t(1) << 14;
    constexpr qsizetype kLargoRapido = 64;
    std::vector<BloqueLineas> bloques;
    for (qsizetype w0 = 0; w0 < n;) {
        const qsizetype w1 = n - w0 <= kVentana ? n : InicioLineaDesde(p, n, w0 + kVentana);
        const std::size_t largo = std::size_t(w1 - w0);
        const std::size_t cuantos = std::max<std::size_t>(BloquesPara(largo, kMinimo), 1);
        if (bloques.size() < cuantos)
            bloques.resize(cuantos);
        const auto corte = [&](std::size_t c) {
            if (c == 0)
                return w0;
            if (c >= cuantos)
                return w1;
            return std::min(w1, InicioLineaDesde(p, n, w0 + qsizetype(largo * c / cuantos)));
        };
        EnBloques(cuantos, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
            for (std::size_t b = desde; b < hasta; ++b) {
                BloqueLineas& out = bloques[b];
                out.lineas.clear();
                out.tramos.clear();
                out.rapidas.clear();
                const qsizetype a = corte(b), z = corte(b + 1);
                if (a >= z)
                    continue;
                std::size_t primera = 0;
                RecorreTextoImportacion(
                    p, n, a, z,
                    [&](const TramoCelda& t) {
                        const std::size_t pos = out.tramos.size() - primera;
                        out.tramos.push_back(t);
                        CeldaRapida c;
                        const int d = pos < destinos.size() ? destinos[pos] : -1;
                        if (d > kCampoFlags && std::size_t(d) < lectura.size() && lectura[std::size_t(d)].apta) {
                            // The cell as the field gets it: no control characters.
                            char16_t limpio[kLargoRapido];
                            qsizetype m = 0;
                            bool cabe = true;
                            for (qsizetype k = t.inicio; k < t.fin && cabe; ++k) {
                                if (p[k] < 32)
                                    continue;
                                cabe = m < kLargoRapido;
                                if (cabe)
                                    limpio[m++] = p[k];
                            }
                            if (cabe)
                                c.estado = std::uint8_t(LeeRapido(lectura[std::size_t(d)], limpio, m, &c.valor));
                        }
                        out.rapidas.push_back(c);
                    },
                    [&] {
                        out.lineas.emplace_back(primera, qsizetype(out.tramos.size() - primera));
                        primera = out.tramos.size();
                    });
            }
        });
        for (std::size_t b = 0; b < cuantos; ++b) {
            const BloqueLineas& bl = bloques[b];
            for (const auto& [primera, ancho] : bl.lineas) {
                LineaVista v;
                v.texto = p;
                v.tramos = bl.tramos.data() + primera;
                v.rapidas = bl.rapidas.data() + primera;
                v.ancho = ancho;
                unaLinea(v);
            }
        }
        finVentana();
        w0 = w1;
    }
}

// The import of the lines given, or of the lines of `texto` read by blocks
// of the text on the machine's cores.
ResultadoImportacion Importa(db::Recordset& rs, db::Conexion& con, const std::vector<LineaImportacion>* lineas,
                             const QString* texto, const OpcionesImportacion& op)
{
    ResultadoImportacion r;
    const ArregloCaracteristicas& car = *op.caracteristicas;
    const HistEspecificacionesT& hist = *op.historia;
    const int ultimoCampo = int(car.size()) - 1 + 5;
    int numLinea = 0;
    int campoActual = -1;
    r.paso = QStringLiteral("Nuevo");
    const bool propia = !con.inTransaction();
    if (propia)
        con.BeginTrans();
    qint32 n = op.nInicial - 1;
    std::optional<qint64> nMaximo;
    const QString tabla = rs.FieldCount() > 0 ? rs.field(0).BaseTable() : QString();
    if (!tabla.isEmpty()) {
        try {
            const QVariant m = con.OpenRecordset(QStringLiteral("Select Max(N) from ") + TablaSQL(tabla)).value(0);
            nMaximo = m.isNull() ? 0 : m.toLongLong();
        } catch (const LayerError&) {
            // Without the maximum every line is searched, which is slower only.
        }
    }
    QString fechaGuardada;
    // What every new row is given, made once: the date, its shift and the
    // date serial its cells take their limits at.
    QVariant fechaNueva, turnoNuevo;
    double serialNueva = 0;
    bool nuevaHecha = false, serialHecha = false;
    // The fields' types, read once instead of per cell.
    std::vector<int> tipos(std::size_t(std::max(0, rs.FieldCount())));
    for (std::size_t k = 0; k < tipos.size(); ++k)
        tipos[k] = rs.field(int(k)).Type();
    // A line's refused cells join the list once the line is saved.
    const auto guardaRechazos = [&](const std::vector<CeldaRechazada>& celdas) {
        for (const CeldaRechazada& c : celdas)
            if (r.rechazos.size() < ResultadoImportacion::kRechazosListados)
                r.rechazos.push_back(c);
    };
    // One line through the grid's recordset: its row found by N or added,
    // one savepoint around it.
    const auto porRecordset = [&](const LineaImportacion& linea) {
            ++numLinea;
            ++n;
            r.paso = QStringLiteral("Nuevo");
            campoActual = -1;
            GrupoLinea grupo(con);
            try {
                // A line beyond the sheet's last N has no row to find.
                const bool buscar = rs.RecordCount() > 0 && (!nMaximo || n <= *nMaximo);
                if (buscar)
                    rs.Find(QStringLiteral("N=") + vb::CStr(double(n)), 0, db::SearchDirection::Forward,
                            db::adbookmark::First);
                bool nueva = false;
                if (!buscar || rs.Eof()) {
                    if (!nuevaHecha) {
                        fechaNueva = vb::FromDate(op.ahora);
                        turnoNuevo = turnoDe(rs.field(kCampoTurno), op.ahora);
                        nuevaHecha = true;
                    }
                    rs.AddNew();
                    rs.setValue(kCampoFecha, fechaNueva);
                    rs.setValue(kCampoTurno, turnoNuevo);
                    rs.setValue(kCampoOperador, op.usuario);
                    rs.setValue(kCampoFlags, 0);
                    nueva = true;
                }
                int campo = op.columnaInicial;
                int escritas = 0, rechazadas = 0, derecho = -1;
                std::vector<CeldaRechazada> rechazosLinea;
                const auto rechaza = [&](int destino, const QString& texto, MotivoRechazo motivo) {
                    ++rechazadas;
                    rechazosLinea.push_back(CeldaRechazada{numLinea, rs.field(destino).Name(), texto, motivo,
                                                           destino > kCampoFlags ? destino - 5 : 0});
                };
                // The row's date, read again only after the line writes FECHA:
                // every characteristic cell takes its limits at that date.
                bool fechaVigente = false, fechaEscrita = false, fechaAdelantada = false;
                double fechaLeida = 0;
                const auto fechaActual = [&] {
                    if (!fechaVigente) {
                        // Every new row holds the same given date: read once.
                        const bool dada = nueva && !fechaEscrita;
                        if (!dada || !serialHecha)
                            fechaLeida = fechaDe(rs.value(kCampoFecha), op.ahora);
                        if (dada && !serialHecha) {
                            serialNueva = fechaLeida;
                            serialHecha = true;
                        }
                        if (dada)
                            fechaLeida = serialNueva;
                    }
                    fechaVigente = true;
                    return fechaLeida;
                };
                for (qsizetype pos = 1; pos <= linea.size(); ++pos) {
                    r.paso = QStringLiteral("Actualiza");
                    const QString& celda = linea[pos - 1];
                    int destino;
                    QString texto;
                    if (op.csv && op.colFecha > 0 && pos == op.colFecha) {
                        if (op.colHora != 0) {
                            fechaGuardada = vb::FormatDate(TextoAFecha(textoParaCampo(celda, -1)), QStringLiteral("yyyy/mm/dd"));
                            continue;
                        }
                        destino = kCampoFecha;
                        texto = textoParaCampo(celda, destino);
                    } else if (op.csv && op.colHora > 0 && pos == op.colHora) {
                        destino = kCampoFecha;
                        texto = fechaGuardada + u' '
                            + vb::FormatDate(TextoAFecha(textoParaCampo(celda, -1)), QStringLiteral("hh:mm:ss"));
                    } else {
                        // Flags is never written: after the log book comes the
                        // first characteristic.
                        destino = campo == kCampoFlags ? kCampoFlags + 1 : campo;
                        campo = destino == kCampoBitacora ? kCampoFlags + 1 : destino + 1;
                        if (destino > ultimoCampo || destino < 1)
                            continue;
                        texto = textoParaCampo(celda, destino);
                    }
                    if (destino >= int(tipos.size()))
                        (void)rs.field(destino);   // raises the layer's error for a field it lacks
                    campoActual = destino;
                    if (!(nueva || op.sobrescribe || TextoValor(rs.value(destino)).isEmpty())) {
                        rechaza(destino, texto, MotivoRechazo::CeldaConValor);
                        continue;
                    }
                    QVariant valor;
                    if (destino > kCampoFlags) {
                        const int i = destino - 5;
                        const CeldaImportada c =
                            ValidaCeldaImportada(car[i], texto, LimitesDe(hist, i, fechaActual()), tipos[std::size_t(destino)]);
                        if (c.rechazada) {
                            rechaza(destino, texto, c.motivo);
                            continue;
                        }
                        valor = c.valor;
                    } else if (destino == kCampoBitacora) {
                        valor = valorBitacora(rs, texto);
                    } else if (!texto.isEmpty()) {
                        valor = valorPorTipo(rs.field(destino), destino, texto);
                        if (destino == kCampoFecha && !valor.isNull()
                            && FechaAdelantada(fechaDe(valor, op.ahora), op.ahora)) {
                            rechaza(destino, texto, MotivoRechazo::FechaAdelantada);
                            fechaAdelantada = true;
                            continue;
                        }
                    }
                    rs.setValue(destino, valor);
                    if (destino == kCampoFecha) {
                        fechaVigente = false;
                        fechaEscrita = true;
                        if (op.csv && !valor.isNull())
                            rs.setValue(kCampoTurno, turnoDe(rs.field(kCampoTurno), fechaDe(valor, op.ahora)));
                    }
                    ++escritas;
                    derecho = std::max(derecho, destino);
                }
                if (fechaAdelantada) {
                    // A line's readings belong to its date: none of them
                    // stands under another one, in a new row or an old.
                    if (rs.editMode() != db::EditMode::None)
                        rs.CancelUpdate();
                    r.rechazadas += rechazadas + escritas;
                    guardaRechazos(rechazosLinea);
                    return;
                }
                // The row's flags as the range monitor would leave them.
                const double fechaFila = fechaActual();
                QList<QVariant> valores;
                valores << QVariant();
                for (int i = 1; i < car.size(); ++i)
                    valores << rs.value(5 + i);
                const QVariant fl = rs.value(kCampoFlags);
                const std::optional<int> previa = fl.isNull() ? std::nullopt : std::optional<int>(fl.toInt());
                rs.setValue(kCampoFlags, BanderaFilaImportada(car, hist, valores, fechaFila, previa));
                rs.Update();
                grupo.confirma();
                r.escritas += escritas;
                r.rechazadas += rechazadas;
                guardaRechazos(rechazosLinea);
                if (derecho > r.campoDerecho) {
                    r.campoDerecho = derecho;
                    r.nombreCampoDerecho = rs.field(derecho).Name();
                }
                r.ultimaN = n;
                if (nueva && nMaximo)
                    nMaximo = std::max<qint64>(*nMaximo, rs.value(0).toLongLong());
                r.fechaMinima = r.fechaMinima ? std::min(*r.fechaMinima, fechaFila) : fechaFila;
            } catch (...) {
                if (rs.editMode() != db::EditMode::None) {
                    try {
                        rs.CancelUpdate();
                    } catch (const LayerError&) {
                        // The line's own error is the one reported.
                    }
                }
                throw;
            }
    };
    // Lines that make new rows beyond the sheet's last N go to the recordset
    // many at a time: each row is worked out here as the line-by-line path
    // would leave it, and a batch of them is added in one call that writes
    // all of them or none. A batch the database refuses runs again line by
    // line, so that the failing line is the one reported, with the lines
    // before it kept. Lines that write the date, or find their row, go
    // line by line.
    const int campos = rs.FieldCount();
    bool enLotes = !(op.csv && (op.colFecha > 0 || op.colHora > 0)) && campos >= int(car.size()) + 5;
    // The field each cell position goes to (0: none), as the line-by-line
    // path walks them.
    std::vector<int> destinos;
    const auto destinosHasta = [&](qsizetype ancho) {
        int campo = destinos.empty() ? op.columnaInicial : -1;
        if (!destinos.empty()) {
            const int ultimo = destinos.back();
            campo = ultimo == kCampoBitacora ? kCampoFlags + 1 : ultimo + 1;
        }
        while (qsizetype(destinos.size()) < ancho) {
            const int destino = campo == kCampoFlags ? kCampoFlags + 1 : campo;
            campo = destino == kCampoBitacora ? kCampoFlags + 1 : destino + 1;
            destinos.push_back(destino);
        }
    };
    // The cells the blocks of a text may judge: characteristics whose
    // column reads numbers quickly, at positions that always reach them.
    std::vector<LecturaRapida> rapidas(std::size_t(std::max(campos, 0)));
    destinosHasta(ultimoCampo + 2);
    if (enLotes)
        for (int i = 1; i < car.size() && 5 + i < campos; ++i)
            rapidas[std::size_t(5 + i)] = LecturaRapidaDe(car[i], tipos[std::size_t(5 + i)]);
    std::vector<LimitesEnFecha> limitesNueva;
    constexpr std::size_t kLote = 256;
    std::vector<QVariant> valores(kLote * std::size_t(std::max(campos, 1)));
    std::vector<char> dados(valores.size(), 0);
    struct Pendiente {
        LineaVista linea;
        qint32 n;
        int escritas, rechazadas, derecho;
        std::vector<CeldaRechazada> rechazos;
    };
    std::vector<Pendiente> lote;
    lote.reserve(kLote);
    // Works out the new row of `linea` into the batch; false leaves the
    // line to the line-by-line path.
    const auto prepara = [&](const LineaVista& linea) -> bool {
        const qint32 nLinea = n + 1;
        if (!nMaximo || nLinea <= *nMaximo)
            return false;
        destinosHasta(linea.ancho);
        for (qsizetype pos = 0; pos < linea.ancho; ++pos) {
            const int d = destinos[std::size_t(pos)];
            if (d == kCampoFecha || (d >= campos && d <= ultimoCampo))
                return false;
        }
        try {
            if (!nuevaHecha) {
                fechaNueva = vb::FromDate(op.ahora);
                turnoNuevo = turnoDe(rs.field(kCampoTurno), op.ahora);
                nuevaHecha = true;
            }
            if (!serialHecha) {
                serialNueva = fechaDe(rs.field(kCampoFecha).Converted(fechaNueva), op.ahora);
                serialHecha = true;
            }
            if (limitesNueva.empty()) {
                limitesNueva.resize(std::size_t(car.size()));
                for (int i = 1; i < car.size(); ++i)
                    limitesNueva[std::size_t(i)] = LimitesDe(hist, i, serialNueva);
            }
            const std::size_t base = lote.size() * std::size_t(campos);
            QVariant* fila = valores.data() + base;
            char* dado = dados.data() + base;
            std::fill(dado, dado + campos, char(0));
            const auto pon = [&](int campo, const QVariant& v) {
                fila[campo] = v;
                dado[campo] = 1;
            };
            pon(kCampoFecha, fechaNueva);
            pon(kCampoTurno, turnoNuevo);
            pon(kCampoOperador, op.usuario);
            int escritas = 0, rechazadas = 0, derecho = -1, bits = 0;
            std::vector<CeldaRechazada> rechazosLinea;
            const auto rechaza = [&](int destino, qsizetype pos, MotivoRechazo motivo) {
                ++rechazadas;
                rechazosLinea.push_back(CeldaRechazada{numLinea + 1, rs.field(destino).Name(),
                                                       textoParaCampo(linea.celda(pos), destino), motivo, destino - 5});
            };
            for (qsizetype pos = 0; pos < linea.ancho; ++pos) {
                const int destino = destinos[std::size_t(pos)];
                if (destino > ultimoCampo || destino < 1)
                    continue;
                double x = 0;
                if (destino > kCampoFlags) {
                    // A number the blocks have judged already.
                    const int rapida = linea.rapida(pos, &x);
                    if (rapida == 2) {
                        rechaza(destino, pos,
                                x < car[destino - 5].CapturaMin ? MotivoRechazo::BajoMinimo : MotivoRechazo::SobreMaximo);
                        continue;
                    }
                    if (rapida == 1) {
                        const int i = destino - 5;
                        const QVariant v(x);
                        pon(destino, v);
                        bits |= BitsValor(car[i], v, limitesNueva[std::size_t(i)]);
                        ++escritas;
                        derecho = std::max(derecho, destino);
                        continue;
                    }
                }
                const QString texto = textoParaCampo(linea.celda(pos), destino);
                if (destino > kCampoFlags) {
                    const int i = destino - 5;
                    const std::size_t t = std::size_t(destino);
                    const CeldaImportada c = ValidaCeldaImportada(car[i], texto, limitesNueva[std::size_t(i)], tipos[t]);
                    if (c.rechazada) {
                        rechaza(destino, pos, c.motivo);
                        continue;
                    }
                    pon(destino, c.valor);
                    // The flags read the value as the field holds it.
                    const bool tal = tipos[t] == db::adtype::Double && c.valor.typeId() == QMetaType::Double;
                    bits |= BitsValor(car[i], tal || c.valor.isNull() ? c.valor : rs.field(destino).Converted(c.valor),
                                      limitesNueva[std::size_t(i)]);
                } else if (destino == kCampoBitacora) {
                    pon(destino, valorBitacora(rs, texto, true));
                } else {
                    pon(destino, texto.isEmpty() ? QVariant() : valorPorTipo(rs.field(destino), destino, texto));
                }
                ++escritas;
                derecho = std::max(derecho, destino);
            }
            pon(kCampoFlags, NuevaBanderaFila(0, bits));
            lote.push_back(Pendiente{linea, nLinea, escritas, rechazadas, derecho, std::move(rechazosLinea)});
        } catch (...) {
            // The line-by-line path meets the same failure and reports it.
            return false;
        }
        n = nLinea;
        ++numLinea;
        return true;
    };
    const auto vaciaLote = [&] {
        if (lote.empty())
            return;
        bool negado = false, hecho = false;
        qint64 ultimaClave = 0;
        try {
            // A counter running ahead of the lines' N would make a later
            // line find a row this batch adds: such a batch goes line by line.
            hecho = rs.AddRows(valores, dados, lote.size(), [&](const std::vector<qint64>& claves) {
                for (std::size_t j = 0; j < claves.size(); ++j)
                    if (claves[j] > lote[j].n) {
                        negado = true;
                        return false;
                    }
                ultimaClave = claves.back();
                return true;
            });
        } catch (const LayerError&) {
            // Run again line by line below, which reports the failing line.
            hecho = false;
            negado = true;
        }
        if (hecho) {
            for (const Pendiente& p : lote) {
                r.escritas += p.escritas;
                r.rechazadas += p.rechazadas;
                guardaRechazos(p.rechazos);
                if (p.derecho > r.campoDerecho) {
                    r.campoDerecho = p.derecho;
                    r.nombreCampoDerecho = rs.field(p.derecho).Name();
                }
                r.ultimaN = p.n;
                r.fechaMinima = r.fechaMinima ? std::min(*r.fechaMinima, serialNueva) : serialNueva;
            }
            nMaximo = std::max<qint64>(*nMaximo, ultimaClave);
            lote.clear();
            return;
        }
        if (!negado)
            enLotes = false;   // the recordset adds rows one by one only
        const std::vector<Pendiente> otraVez = std::move(lote);
        lote.clear();
        n = otraVez.front().n - 1;
        numLinea -= int(otraVez.size());
        for (const Pendiente& p : otraVez)
            porRecordset(p.linea.linea());
    };
    const auto unaLinea = [&](const LineaVista& linea) {
        if (enLotes && prepara(linea)) {
            if (lote.size() == kLote)
                vaciaLote();
            return;
        }
        vaciaLote();
        porRecordset(linea.linea());
    };
    try {
        if (lineas) {
            for (const LineaImportacion& l : *lineas) {
                LineaVista v;
                v.celdas = &l;
                v.ancho = l.size();
                unaLinea(v);
            }
        } else {
            LeeEnBloques(*texto, rapidas, destinos, unaLinea, vaciaLote);
        }
        vaciaLote();
        if (propia)
            con.CommitTrans();
        r.completa = true;
        r.paso = QStringLiteral("PostProcess");
    } catch (const LayerError& e) {
        // The lines before this one stay, as they would without the
        // transaction; this one left nothing of itself.
        if (propia && con.inTransaction())
            con.CommitTrans();
        r.lineaError = numLinea;
        r.campoError = campoActual >= 0 ? rs.field(campoActual).Name() : QString();
        r.error = ToErrorInfo(e);
    }
    return r;
}

} // namespace

ResultadoImportacion ImportaLineas(db::Recordset& rs, db::Conexion& con, const std::vector<LineaImportacion>& lineas,
                                   const OpcionesImportacion& op)
{
    return Importa(rs, con, &lineas, nullptr, op);
}

ResultadoImportacion ImportaTexto(db::Recordset& rs, db::Conexion& con, const QString& texto,
                                  const OpcionesImportacion& op)
{
    return Importa(rs, con, nullptr, &texto, op);
}

} // namespace vt
