#include "core/config/Idioma.h"

#include "core/Globales.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace vt {

namespace {

// Limits of a sound language file: the original's 16-bit counters, and a
// table small enough to allocate. A header beyond them is a damaged file.
constexpr int MaxLanguages = 7;
constexpr int MaxIndex = 32767;
constexpr qint64 MaxCells = 16 * 1024 * 1024;

// Whole-number reading of a header or section line: blanks around it, an
// optional sign, digits. Stricter than Val on purpose: a line that is not a
// number is damage to report, not a zero to go on with.
bool wholeNumber(const QString& line, qint64* value)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+'))) {
        negative = line[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype digitsFrom = i;
    qint64 v = 0;
    while (i < n && line[i] >= QLatin1Char('0') && line[i] <= QLatin1Char('9')) {
        if (v > 1000000000)
            return false;
        v = v * 10 + (line[i].unicode() - '0');
        ++i;
    }
    if (i == digitsFrom)
        return false;
    while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    if (i != n)
        return false;
    *value = negative ? -v : v;
    return true;
}

// The line reader of the loader: counts lines and knows when the file ran out.
struct LineReader {
    QFile& file;
    int lineNo = 1;  // the byte-order mark is part of line 1

    bool next(QString* line)
    {
        if (file.atEnd())
            return false;
        *line = LineInputUnicode(file);
        ++lineNo;
        return true;
    }
    int last() const { return lineNo - 1; }
};

LanguageLoad damaged(const QString& path, int line, const QString& what, qint64 number = 62)
{
    LanguageLoad r;
    r.status = LanguageLoad::Status::Damaged;
    r.error.number = number;
    r.error.source = QStringLiteral("InitIdioma");
    r.error.description = path + QStringLiteral(" is damaged, line ") + NumberText(line) + QStringLiteral(": ") + what;
    return r;
}

} // namespace

QString OpenUnicode(const QString& path, QFile& file)
{
    if (file.isOpen())
        file.close();
    file.setFileName(files::resolve(path));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    char bom[2] = {0, 0};
    const qint64 got = file.read(bom, 2);
    const int low = got >= 1 ? static_cast<unsigned char>(bom[0]) : 0;
    const int high = got >= 2 ? static_cast<unsigned char>(bom[1]) : 0;
    if (low == 0xFF && high == 0xFE)
        return QStringLiteral("OK");
    return NumberText(low + 256 * high);
}

QString ArchivoUnicodeFaltante(const QString& path)
{
    const QString real = files::resolve(path);
    if (QFileInfo::exists(real))
        return QString();
    const QString carpeta = QFileInfo(real).absolutePath();
    if (!QFileInfo(carpeta).isDir())
        return QStringLiteral("The configuration folder ") + QDir::toNativeSeparators(carpeta)
               + QStringLiteral(" does not exist.\nSet VELTRANO_HOME to the installation's folder (the one that holds OMx).");
    return QDir::toNativeSeparators(real) + QStringLiteral(" is missing.");
}

QString LineInputUnicode(QIODevice& file)
{
    QString line;
    char unit[2];
    while (file.read(unit, 2) == 2) {
        const char16_t c = char16_t(static_cast<unsigned char>(unit[0]) | (static_cast<unsigned char>(unit[1]) << 8));
        if (c == u'\n')
            break;
        if (c != u'\r')
            line.append(QChar(c));
    }
    return line;
}

bool LineOutputUnicode(QIODevice& file, const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 2) * 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    bytes.append("\r\0\n\0", 4);
    return file.write(bytes) == bytes.size();
}

std::array<int, 7> OrdenDeIdiomas(int idiomaActual)
{
    switch (idiomaActual) {
    case 1: return {1, 2, 3, 4, 5, 6, 7};
    case 2: return {2, 1, 3, 4, 5, 6, 7};
    case 3: return {3, 1, 2, 4, 5, 6, 7};
    case 4: return {4, 5, 2, 1, 3, 6, 7};
    case 5: return {5, 4, 2, 1, 3, 6, 7};
    case 6: return {6, 2, 1, 3, 4, 5, 7};
    case 7: return {7, 2, 1, 3, 4, 5, 6};
    default: return {idiomaActual, 0, 0, 0, 0, 0, 0};
    }
}

void LeeEdicionTextos()
{
    EstadoGlobal& g = Globales();
    g.EdicionTextos = QStringLiteral("VT");
    QStringList lines;
    const QString path = files::joinPath(g.RutaConf, QStringLiteral("VTEdicion.OMX"));
    if (files::readLines1252(path, &lines).ok && !lines.isEmpty()
        && lines.first().startsWith(QLatin1String("VQ"), Qt::CaseInsensitive))
        g.EdicionTextos = QStringLiteral("VQ");
}

LanguageLoad InitIdioma()
{
    LeeEdicionTextos();
    EstadoGlobal& g = Globales();
    QFile file;
    QString path = g.RutaConf + QStringLiteral("VTLang.OMX");
    const QString opened = OpenUnicode(path, file);
    path = file.fileName().isEmpty() ? path : file.fileName();
    if (opened != QLatin1String("OK")) {
        file.close();
        ui::MsgBox(path + QStringLiteral(" must be Unicode"), ui::Buttons::Ok, ui::Icon::Critical);
        LanguageLoad r;
        r.status = LanguageLoad::Status::NotUnicode;
        return r;
    }

    LineReader in{file};
    qint64 header[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        QString line;
        if (!in.next(&line))
            return damaged(path, in.lineNo, QStringLiteral("the file ends inside its header"));
        if (!wholeNumber(line, &header[k]))
            return damaged(path, in.last(), QStringLiteral("\"") + line + QStringLiteral("\" is not a number"), 13);
    }
    const qint64 idioma = header[0];
    const qint64 lastSection = header[1];
    const qint64 lastItem = header[2];
    const qint64 n = header[3];
    if (n < 1 || n > MaxLanguages || lastSection < 0 || lastSection > MaxIndex || lastItem < 0 || lastItem > MaxIndex
        || (n + 1) * (lastItem + 1) * (lastSection + 1) > MaxCells)
        return damaged(path, 4, QStringLiteral("the table dimensions are out of range"), 9);

    g.IdiomaActual = int(idioma >= -MaxIndex && idioma <= MaxIndex ? idioma : 0);
    g.OrdenIdiomas = OrdenDeIdiomas(g.IdiomaActual);
    g.TablaIdioma.resize(int(n), int(lastItem), int(lastSection));
    const bool mainEdition = g.EdicionTextos != QLatin1String("VQ");

    QStringList group;
    for (int i = 0; i <= lastSection; ++i) {
        QString line;
        if (!in.next(&line))
            return damaged(path, in.lineNo, QStringLiteral("the file ends before section ") + NumberText(i));
        // A section line that ends the file is a cut file, not a wrong number.
        if (file.atEnd())
            return damaged(path, in.last(), QStringLiteral("the file ends at section ") + NumberText(i));
        qint64 number = -1;
        if (!wholeNumber(line, &number) || number != i) {
            file.close();
            ui::MsgBox(path + QStringLiteral(" Incorrecto\n\n") + NumberText(i) + QStringLiteral(" <> ") + line,
                       ui::Buttons::Ok, ui::Icon::Critical);
            LanguageLoad r;
            r.status = LanguageLoad::Status::OutOfOrder;
            return r;
        }
        int j = 0;
        for (;;) {
            QString first;
            if (!in.next(&first))
                return damaged(path, in.lineNo, QStringLiteral("the file ends before the END of section ") + NumberText(i));
            if (first.startsWith(QLatin1String("END")))
                break;
            const int groupLine = in.last();
            group.clear();
            group.append(first);
            for (qint64 k = 1; k < n; ++k) {
                QString more;
                if (!in.next(&more))
                    return damaged(path, in.lineNo, QStringLiteral("the file ends inside an item of section ") + NumberText(i));
                group.append(more);
            }
            const QString tag = first.mid(3, 2);
            int item = j;
            if (mainEdition) {
                if (tag != QLatin1String("VT"))
                    continue;
                ++j;
            } else if (tag == QLatin1String("VQ")) {
                if (j == 0)
                    return damaged(path, groupLine, QStringLiteral("section ") + NumberText(i)
                                                        + QStringLiteral(" begins with a replacing item"), 9);
                item = j - 1;
            } else {
                ++j;
            }
            if (item > lastItem)
                return damaged(path, groupLine, QStringLiteral("section ") + NumberText(i) + QStringLiteral(" holds more than ")
                                                    + NumberText(lastItem + 1) + QStringLiteral(" items"), 9);
            for (qint64 k = 0; k < n; ++k)
                g.TablaIdioma.set(int(k + 1), item, i, group[k].mid(8));
        }
    }
    file.close();
    return LanguageLoad();
}

QStringList NombresIdiomas()
{
    QStringList names;
    for (int item = 8; item <= 14; ++item)
        names.append(LangText(item, 0));
    return names;
}

void LlenaIdiomas(QListWidget* lista, int nIdi)
{
    lista->clear();
    lista->addItems(NombresIdiomas());
    if (nIdi >= 1 && nIdi <= lista->count())
        lista->setCurrentRow(nIdi - 1);
}

QString FecLang(const QDateTime& fecha)
{
    const int idioma = Globales().IdiomaActual;
    switch (idioma) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
        return vb::FormatDate(vb::ToDate(fecha), QStringLiteral("dd-mmm-yyyy  hh:mm:ss"));
    case 4:
    case 5:
        return vb::FormatDate(vb::ToDate(fecha), QStringLiteral("yyyy-mm-dd  hh:mm:ss"));
    default:
        ui::MsgBox(QStringLiteral("Module1. FecLang$.\n") + NumberText(idioma) + QStringLiteral(" is a wrong language number"));
        return QString();
    }
}

} // namespace vt
