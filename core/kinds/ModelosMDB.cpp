#include "core/kinds/ModelosMDB.h"

#include "core/kinds/ConexionBD.h"
#include "core/Errores.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"

#include <QFile>

namespace vt {

namespace {

QString create(const QString& path, const QString& password, const QList<TablaBD>* tables)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return path + QStringLiteral(": cannot replace the file");
    try {
        db::Conexion::CreateJetDatabase(path, password);
        if (tables) {
            db::Conexion con;
            con.Open(CadenaModelo(path, password));
            CreaTablas(con, tipobd::Jet, *tables);
            con.Close();
        }
        return QString();
    } catch (const db::DbException& e) {
        QFile::remove(path);
        return path + QStringLiteral(": ") + NumberText(e.number()) + QStringLiteral(".- ") + e.description();
    }
}

} // namespace

QString CadenaModelo(const QString& path, const QString& password)
{
    QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';';
    if (!password.isEmpty())
        s += QStringLiteral("Jet OLEDB:Database Password=") + ValorCadena(password) + u';';
    return s;
}

QString CreaCatalogoVacio(const QString& path, const QString& password)
{
    return create(path, password, &TablasCatalogo());
}

QString CreaMDBBasica(const QString& path, const QString& password)
{
    return create(path, password, &TablasHojaBasica());
}

QString CreaMDBVacia(const QString& path, const QString& password)
{
    return create(path, password, nullptr);
}

QString CreaVltrWork(const QString& path, const QString& password)
{
    return create(path, password, &TablasTrabajo());
}

} // namespace vt
