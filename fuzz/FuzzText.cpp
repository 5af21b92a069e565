// The runtime's conversions and file reading, and the UTF-16 text files.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace vt::fuzz {

namespace {

// Runs `f`, for which the runtime's errors are the documented answer to bad
// input; anything else escapes and is a fault.
template <typename F>
void runtime(F&& f)
{
    try {
        f();
    } catch (const vb::VbError&) {
    }
}

} // namespace

// The whole input as a text to read; and the first 8 bytes as a Double
// (any bit pattern: infinities, NaN, the largest values) with the rest as
// a mask to format it.
int VbConvert(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = Text(data, size);
    runtime([&] { (void)vb::Val(text); });
    runtime([&] { (void)vb::CDbl(text); });
    runtime([&] { (void)vb::IsNumeric(text); });
    runtime([&] { (void)vb::CDate(text); });
    runtime([&] { (void)vb::IsDate(text); });
    if (size >= sizeof(double)) {
        double d;
        float f;
        std::memcpy(&d, data, sizeof d);
        std::memcpy(&f, data, sizeof f);
        const QString mask = Text(data + sizeof d, size - sizeof d);
        runtime([&] { (void)vb::Format(d, mask); });
        runtime([&] { (void)vb::FormatSingle(f, mask); });
        runtime([&] { (void)vb::FormatDate(d, mask); });
    }
    return 0;
}

// A list-input file read item by item, as numbers, and line by line.
int VbInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("input.txt"),
                                      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int how = 0; how < 3; ++how) {
        runtime([&] {
            vb::VbFile f;
            f.Open(path, vb::OpenMode::Input);
            while (!f.Eof()) {
                if (how == 0)
                    (void)f.InputItem();
                else if (how == 1)
                    (void)f.InputNumber();
                else
                    (void)f.LineInput();
            }
        });
    }
    return 0;
}

// A UTF-16 file read line by line, from memory and through its opening.
int Utf16Lines(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    while (!buffer.atEnd())
        (void)LineInputUnicode(buffer);
    const QString path = WriteScratch(QStringLiteral("unicode.omx"), bytes);
    QFile file;
    if (OpenUnicode(path, file) == QLatin1String("OK"))
        while (!file.atEnd())
            (void)LineInputUnicode(file);
    return 0;
}

// The language file, loaded as at start-up.
int Idioma(const std::uint8_t* data, std::size_t size)
{
    Globales().reset();
    WriteScratch(QStringLiteral("idioma/VTLang.OMX"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Globales().RutaConf = Scratch() + QStringLiteral("idioma/");
    ui::ScriptedUi ui;
    const LanguageLoad r = InitIdioma();
    if (r.ok())
        (void)NombresIdiomas();
    Globales().reset();
    return 0;
}

} // namespace vt::fuzz
