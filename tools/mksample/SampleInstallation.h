#pragma once

#include <QString>

namespace vt::sample {

// Writes an installation into `folder`: OMx/ with every file of
// `shippedOMx` (the build's generated configuration files), the company
// file VTCompa.OMX, the database entries VTDIREC.OMX and the security file
// with the initial password; the model databases VeltranoVacia.MDB,
// MDBBASICA.MDB, MDBVACIA.MDB and the work database VLTRWORK.MDB in the
// folder itself; and the sample plant's catalog Tutorial/Veltrano.MDB.
// An empty `claveInicial` draws a random one; the password used is given
// back in `claveUsada`. Returns the empty text, or what failed.
QString WriteInstallation(const QString& folder, const QString& shippedOMx, const QString& claveInicial = QString(),
                          QString* claveUsada = nullptr);

// Makes the installation in `folder` (written by WriteInstallation) the
// Morvel customer's: the customer's catalog (AddMorvel), its calendar
// Tutorial/Morvel/ROL.TXT of 2024 to 2026, the capability-compliance
// listing Tutorial/Morvel/MR5.RPT over every column of MR5, the profile
// Cliente=Morvel and
// the customer's sheets with sampled rows from 6 January 2025. Returns the
// empty text, or what failed.
QString WriteMorvel(const QString& folder);

// The company lines of the sample plant.
extern const char* const CompanyName;

} // namespace vt::sample
