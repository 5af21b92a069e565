#include "DialogsTestSupport.h"

#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"

#include <QPushButton>
#include <QRadioButton>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace vt::test {

void AnswerSaveScope(int option)
{
    OnModal([option](QWidget* w) {
        auto* d = qobject_cast<vt::DialConf*>(w);
        ASSERT_NE(d, nullptr) << w->objectName().toStdString();
        (option == 3 ? d->Option3 : option == 2 ? d->Option2 : d->Option1)->click();
        d->cmdAplicar->click();
    });
}

void DialogsFixture::SetUp()
{
    vt::Globales().reset();
    vt::Parametros().reset();
    conf = dir.path() + "/OMx/";
    LoadLanguage(conf);
}

void DialogsFixture::TearDown()
{
    vt::Globales().reset();
    vt::Parametros().reset();
}

void LoadLanguage(const QString& confFolder)
{
    QDir().mkpath(confFolder);
    const QString target = confFolder + QStringLiteral("VTLang.OMX");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(buildPath(QStringLiteral("OMx/VTLang.OMX")), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    Globales().RutaConf = confFolder;
    ASSERT_TRUE(InitIdioma().ok());
    Globales().IdiomaActual = 1;
}

void Snapshot(QWidget* w, const QString& name)
{
    const QByteArray dir = qgetenv("VT_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/") + name + QStringLiteral(".png"));
}

} // namespace vt::test
