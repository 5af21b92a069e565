#include "core/config/ConfItems.h"

#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/VbError.h"

#include <QRegularExpression>

#include <cmath>

namespace vt::conf {

ItemReader::ItemReader(const QString& path)
{
    file_.Open(path, vt::vb::OpenMode::Input);
}

QString ItemReader::text()
{
    return file_.InputItem();
}

bool IsPlainNumber(const QString& item)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([EeDd][+-]?\\d+)?\\s*$"));
    return re.match(item).hasMatch();
}

bool ItemReader::number(const QString& name, double& value)
{
    const QString item = file_.InputItem();
    if (!IsPlainNumber(item)) {
        damaged_.append(name);
        return false;
    }
    try {
        value = vt::vb::Val(item);
    } catch (const vt::vb::VbError&) {
        damaged_.append(name);
        return false;
    }
    return true;
}

void ItemReader::int16(qint16& field, const QString& name)
{
    double v = 0;
    if (!number(name, v))
        return;
    try {
        field = vt::vb::CInt(v);
    } catch (const vt::vb::VbError&) {
        damaged_.append(name);
    }
}

void ItemReader::int32(qint32& field, const QString& name)
{
    double v = 0;
    if (!number(name, v))
        return;
    try {
        field = vt::vb::CLng(v);
    } catch (const vt::vb::VbError&) {
        damaged_.append(name);
    }
}

void ItemReader::real(double& field, const QString& name)
{
    double v = 0;
    if (number(name, v))
        field = v;
}

void ItemReader::single(float& field, const QString& name)
{
    double v = 0;
    if (!number(name, v))
        return;
    if (std::fabs(v) > 3.402823e38) {
        damaged_.append(name);
        return;
    }
    field = static_cast<float>(v);
}

void ItemReader::date(double& field)
{
    const QString item = file_.InputItem();
    field = vt::vb::IsDate(item) ? vt::vb::CDate(item) : vt::vb::Now();
}

QString Quoted(const QString& text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

QString Number(double value)
{
    return vt::vb::WriteItem(value).text();
}

QString Number(qint32 value)
{
    return vt::vb::CStr(static_cast<int>(value));
}

QString Single(float value)
{
    // The Single's own seven digits, not the digits of its binary double.
    return Number(vt::vb::CDbl(vt::vb::CStrSingle(value)));
}

QString Items(const QStringList& items)
{
    return items.join(QLatin1Char(','));
}

ErrorInfo FromVbError(const vt::vb::VbError& e)
{
    return {e.number(), e.source().isEmpty() ? Globales().NombreSistema : e.source(), e.description()};
}

} // namespace vt::conf
