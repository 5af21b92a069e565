#pragma once

#include "core/Errores.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>

class QListWidget;

// The language table and the UTF-16 text files of the configuration folder.
namespace vt {

// Opens `path` for binary reading into `file` and reads its first two bytes:
// "OK" for the UTF-16 little-endian byte-order mark FF FE, otherwise the
// value of the two bytes read low byte first, as decimal text ("0" for a
// missing or empty file, which is never created). The file stays open when
// it could be opened; the caller closes it.
QString OpenUnicode(const QString& path, QFile& file);

// Why a UTF-16 file cannot be opened at all, naming what is missing: the
// configuration folder (a wrong VELTRANO_HOME or program folder) or the
// file itself; empty when the file exists.
QString ArchivoUnicodeFaltante(const QString& path);

// One line of UTF-16 LE text: code units up to a line feed or the end of
// the file; carriage returns and the line feed are dropped. At the end of
// the file the units read so far are the line (a lone last byte is not a
// character).
QString LineInputUnicode(QIODevice& file);

// Writes the text as UTF-16 LE code units, then CR LF; no byte-order mark.
// False when the device did not take every byte.
bool LineOutputUnicode(QIODevice& file, const QString& text);

// The outcome of loading the language file. The caller reports a damaged
// file (ReportError with its own heading) and ends the program when asked.
struct LanguageLoad {
    enum class Status { Loaded, NotUnicode, OutOfOrder, Damaged };
    Status status = Status::Loaded;
    ErrorInfo error;  // Damaged: number, source and a description naming the file and line

    bool ok() const { return status == Status::Loaded; }
    // A section out of order ends the program.
    bool endProgram() const { return status == Status::OutOfOrder; }
};

// Loads RutaConf + "VTLang.OMX" into TablaIdioma and sets IdiomaActual and
// OrdenIdiomas, with the texts of the installation's edition (LeeEdicionTextos). A file without the byte-order mark shows "<path> must be
// Unicode" and leaves the table empty; a section out of order shows
// "<path> Incorrecto" with the two numbers. Both boxes carry the critical icon.
LanguageLoad InitIdioma();

// The display order of the seven languages for a current language; for a
// number outside 1 to 7 only the first entry is set.
std::array<int, 7> OrdenDeIdiomas(int idiomaActual);

// Reads the installation's text edition from RutaConf + "VTEdicion.OMX"
// (first line "VT" or "VQ"; Windows-1252) into EdicionTextos. A missing
// file or any other content keeps the main edition, "VT".
void LeeEdicionTextos();

// The seven language names (items 8 to 14 of section 0) in the current language.
QStringList NombresIdiomas();

// Fills the list with the seven language names and selects the entry of
// language `nIdi` (the chart parameters' language, 1 to 7).
void LlenaIdiomas(QListWidget* lista, int nIdi);

// The date and time in the current language's form: "dd-mmm-yyyy  hh:mm:ss"
// for languages 1, 2, 3, 6 and 7, "yyyy-mm-dd  hh:mm:ss" for 4 and 5. Any
// other language number shows "Module1. FecLang$." with the number and
// gives the empty text.
QString FecLang(const QDateTime& fecha);

} // namespace vt
