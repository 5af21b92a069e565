#pragma once

// Another program holding the catalog file locked (SQLite's exclusive
// locking mode with a write begun), so that even a read of the catalog
// waits out the layer's busy time and then meets the lock, error 3186.
// The lock goes when the window asks Retry or Cancel, so the step tried
// after the answer finds the catalog free.

#include "platform/ui/TestUi.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt::test {

class CatalogoBloqueado {
public:
    explicit CatalogoBloqueado(const QString& ruta)
    {
        EXPECT_EQ(sqlite3_open(ruta.toUtf8().constData(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_,
                               "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                               "CREATE TABLE BloqueoPrueba (x)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~CatalogoBloqueado() { Suelta(); }
    void Suelta()
    {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Scripted answers; the lock let go as the Retry/Cancel box shows.
class UiSoltando : public ui::TestUi {
public:
    explicit UiSoltando(CatalogoBloqueado& bloqueo) : bloqueo_(bloqueo) {}
    ui::Answer message(const ui::Message& box) override
    {
        if (box.buttons == ui::Buttons::RetryCancel)
            bloqueo_.Suelta();
        return TestUi::message(box);
    }

private:
    CatalogoBloqueado& bloqueo_;
};

} // namespace vt::test
