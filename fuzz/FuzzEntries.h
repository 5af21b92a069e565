#pragma once

// The bodies of the libFuzzer targets. Each takes one input and returns 0;
// a fault shows as a crash, a sanitizer report or an exception other than
// the runtime's and the database layer's own errors where the parser is
// allowed to raise them. FuzzMain.cpp wraps one entry per fuzz program, and
// the normal test suite replays the kept inputs through the same functions.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vt::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;   // the folder under fuzz/corpus/ and fuzz/regressions/
    Entry entry;
};

// Every target, in the order the deep run fuzzes them.
std::span<const Target> Targets();
// Null for an unknown name.
Entry FindTarget(const char* name);

// What every entry needs once per process: an application object, the
// runtime's default locale and a scratch folder for the files it writes.
void Init();

// The attribute sampling tables (MIL-STD-105 and 1916) as any bytes.
int TablasAtributos(const std::uint8_t* data, std::size_t size);
int JetSql(const std::uint8_t* data, std::size_t size);
int Filtro(const std::uint8_t* data, std::size_t size);
int Criteria(const std::uint8_t* data, std::size_t size);
// A query opened on the keyset cursor (split, keys read, rows paged).
int KeysetSql(const std::uint8_t* data, std::size_t size);
// A date as a sheet file stores it, read from the engine's bytes and from
// its text: both readings must agree.
int FechaGuardada(const std::uint8_t* data, std::size_t size);
int Formula(const std::uint8_t* data, std::size_t size);
int Script(const std::uint8_t* data, std::size_t size);
int VbConvert(const std::uint8_t* data, std::size_t size);
int VbInput(const std::uint8_t* data, std::size_t size);
int Utf16Lines(const std::uint8_t* data, std::size_t size);
int Idioma(const std::uint8_t* data, std::size_t size);
int GrafParm(const std::uint8_t* data, std::size_t size);
int SeleData(const std::uint8_t* data, std::size_t size);
int VTTurn(const std::uint8_t* data, std::size_t size);
int VTImpre(const std::uint8_t* data, std::size_t size);
int VTViewer(const std::uint8_t* data, std::size_t size);
int ColoresV(const std::uint8_t* data, std::size_t size);
int ConfItems(const std::uint8_t* data, std::size_t size);
int HojaAntigua(const std::uint8_t* data, std::size_t size);
int Bitacora(const std::uint8_t* data, std::size_t size);
int Tramas(const std::uint8_t* data, std::size_t size);
int PlantillaTid(const std::uint8_t* data, std::size_t size);
int PlantillaRtf(const std::uint8_t* data, std::size_t size);
int NumeroCaptura(const std::uint8_t* data, std::size_t size);
// A workbook template: the zip itself, or the XML parts of a sound package.
int Xlsx(const std::uint8_t* data, std::size_t size);
// The CSV reader and the import text reader.
int SeparaCsv(const std::uint8_t* data, std::size_t size);
int TextoImportacion(const std::uint8_t* data, std::size_t size);
// The ERP settings file of the order link.
int DireccionErp(const std::uint8_t* data, std::size_t size);
// A typed search text against a row's glued text, and the typed row numbers.
int BuscaHoja(const std::uint8_t* data, std::size_t size);
// The mosaic boxes, a chosen picture name and a user code as a photo file.
int Mosaico(const std::uint8_t* data, std::size_t size);
// Settings strings and received bytes of the instrument ports.
int Puertos(const std::uint8_t* data, std::size_t size);
int Series(const std::uint8_t* data, std::size_t size);
// A chart's stage marker over a log book, the point filter over a typed
// filter, and the alarm message of every window over any rows.
int PuntosGrafica(const std::uint8_t* data, std::size_t size);
// A listing's definition file.
int DefinicionReporte(const std::uint8_t* data, std::size_t size);
// The page markup of the text reports: pages, drawing and the export.
int MarcadoPreview(const std::uint8_t* data, std::size_t size);
// Text certificate templates against a fixed context (reports/Certificado).
int CertificadoTxt(const std::uint8_t* data, std::size_t size);
// The mail settings file VTMail.xml, the editor's element lines and the
// outbox's mail files.
int VTMail(const std::uint8_t* data, std::size_t size);
int Text2Xml(const std::uint8_t* data, std::size_t size);
int BuzonCorreo(const std::uint8_t* data, std::size_t size);
// The customer's calendar ROL.TXT by week and by month (reports/Calendario).
int RolTxt(const std::uint8_t* data, std::size_t size);
// A workbook template's defined name and reference through the classifier
// and the certificate's filler (reports/CertificadoLibro).
int NombresLibro(const std::uint8_t* data, std::size_t size);
// The customer's legacy totals of the first half of 2006 (reports/Indices).
int TotalesCliente(const std::uint8_t* data, std::size_t size);

} // namespace vt::fuzz
