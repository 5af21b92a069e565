/*
 * Offers the seven languages and marks the chosen one in the language file. The list is filled at
 * each show from the loaded language table; OK asks for confirmation and then overwrites the mark
 * in place. The running program's IdiomaActual is not touched here.
 */
#include "dialogs/DialIdioma.h"

#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/FileIO.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

namespace vt {

using forms::PlaceTwips;

bool EscribeIdiomaActual(const QString& path, int idioma)
{
    // Binary access would create a missing file; there is nothing to mark then.
    if (idioma < 1 || idioma > 7 || !QFileInfo::exists(files::resolve(path)))
        return false;
    try {
        vt::vb::VbFile f;
        f.Open(path, vt::vb::OpenMode::Binary);
        // The digit's code and a zero byte form one UTF-16 character, low byte first: language 3
        // gives the bytes 33 00 in hexadecimal. Both must be written, as the character takes two
        // bytes.
        QByteArray digit(2, '\0');
        digit[0] = static_cast<char>('0' + idioma);
        f.Put(3, digit);
        f.Close();
    } catch (const vt::vb::VbError&) {
        return false;
    }
    return true;
}

DialIdioma::DialIdioma(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("DialIdioma"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setFixedSize(forms::Px(3600), forms::Px(3300));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    PlaceTwips(List1, 240, 240, 3120, 2220);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 2145, 2640, 1215, 405);
    connect(cmdOK, &QPushButton::clicked, this, &DialIdioma::cmdOK_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &DialIdioma::cmdOK_Click);
}

void DialIdioma::Form_Load()
{
    const EstadoGlobal& g = Globales();
    setWindowTitle(forms::Caption(7, 0, QStringLiteral("Idioma")));
    List1->clear();
    // Each language under its own name.
    for (int i = 1; i <= 7; ++i)
        List1->addItem(g.TablaIdioma.text(i, 7 + i, 0));
    List1->setCurrentRow(g.IdiomaActual - 1);
    cmdOK->setText(forms::Caption(0, 2, QStringLiteral("Aceptar")));
}

void DialIdioma::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

void DialIdioma::cmdOK_Click()
{
    // Rows count from 0 and languages from 1, hence index + 1 below. Without a selected row there
    // is nothing to confirm.
    const int index = List1->currentRow();
    if (index < 0)
        return;
    const QString text = LangText(90, 0) + QStringLiteral("\n") + LangText(8 + index, 0);
    if (ui::MsgBox(text, ui::Buttons::OkCancel, ui::Icon::Information) != ui::Answer::Ok)
        return;
    EscribeIdiomaActual(Globales().RutaConf + QStringLiteral("VTLang.OMX"), index + 1);
    accept();
}

} // namespace vt
