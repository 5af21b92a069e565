#pragma once

// The model databases a new installation starts from, made by the system
// itself: the empty catalog, the data sheet model, the empty database that
// backups and repairs fill, and the work database.

#include <QString>

namespace vt {

// The JET connection string of a model or catalog file, with the database
// password when one is given. Every opening of these files goes through
// here.
QString CadenaModelo(const QString& path, const QString& password = QString());

// Each writes a new JET file at `path` (an existing file is replaced) and
// gives back the empty text, or what failed (the file is then removed).
// `password` is the database password the file carries.
QString CreaCatalogoVacio(const QString& path, const QString& password = QString()); // VeltranoVacia.MDB
QString CreaMDBBasica(const QString& path, const QString& password = QString());     // MDBBASICA.MDB
QString CreaMDBVacia(const QString& path, const QString& password = QString());      // MDBVACIA.MDB
QString CreaVltrWork(const QString& path, const QString& password = QString());      // VLTRWORK.MDB

} // namespace vt
