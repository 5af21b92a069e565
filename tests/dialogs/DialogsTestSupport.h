#pragma once

#include "common/Modal.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class QWidget;

namespace vt::test {

// Loads the built language file (Spanish first) into the language table.
void LoadLanguage(const QString& confFolder);

// Answers the save-scope dialog when it comes up: option 1, 2 or 3, then
// Apply.
void AnswerSaveScope(int option);

// A test with fresh program state and parameters, and the language file
// loaded from a configuration folder of its own.
class DialogsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QTemporaryDir dir;
    QString conf; // the configuration folder, ending in "/"
};

// With VT_SNAPSHOT_DIR set, saves the widget's picture there as name.png.
void Snapshot(QWidget* w, const QString& name);

} // namespace vt::test
