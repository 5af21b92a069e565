/*
 * Turns a CSV file into text the user can look over and edit, then passes it to the sheet import.
 * TraeCSV runs after a file is chosen or on Enter in the path box; it keeps the converted text
 * twice, in texto_ and in the box, and enables cmdPegar when the conversion succeeds and the user
 * holds the Capturar right. cmdPegar_Click compares the two copies to tell whether the box was
 * edited, and closes the window once the import reports success. The caller sets Destino, and
 * Form_Load fills in the captions.
 */
#include "sheet/forms/ImportCSV.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/files/Files.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"
#include "sheet/Importacion.h"
#include "sheet/TextoImportacion.h"

#include <QFile>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vt {

ImportCSV::ImportCSV(QWidget* parent)
    : QDialog(parent)
{
    // The object name is more than a label here: it begins the titles of TraeCSV's error messages
    // and is the first argument of ImportaEnHoja.
    setObjectName(QStringLiteral("ImportCSV"));
    setWindowTitle(QStringLiteral("Importación de CSV"));
    auto* g = new QGridLayout(this);
    txtOrigen = new QLineEdit(QStringLiteral(".CSV"), this);
    cmdRutaCSV = new QPushButton(QStringLiteral("..."), this);
    cmdRutaCSV->setFixedWidth(forms::Px(400));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    txtColFec = new QLineEdit(QStringLiteral("0"), this);
    txtColTime = new QLineEdit(QStringLiteral("0"), this);
    for (QLineEdit* e : {txtColFec, txtColTime}) {
        e->setMaxLength(3);
        e->setValidator(new QIntValidator(0, 999, e));
        e->setFixedWidth(forms::Px(600));
    }
    Text1 = new QPlainTextEdit(this);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdPegar = new QPushButton(QStringLiteral("Pegar"), this);
    g->addWidget(txtOrigen, 0, 0, 1, 4);
    g->addWidget(cmdRutaCSV, 0, 4);
    g->addWidget(Label1, 1, 0);
    g->addWidget(txtColFec, 1, 1);
    g->addWidget(Label2, 1, 2);
    g->addWidget(txtColTime, 1, 3);
    g->addWidget(Text1, 2, 0, 1, 5);
    g->addWidget(cmdPegar, 3, 4);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(2, 1);
    setMinimumSize(forms::Px(6825), forms::Px(6240));
    cmdPegar->setEnabled(false);
    connect(cmdRutaCSV, &QPushButton::clicked, this, [this] { cmdRutaCSV_Click(); });
    connect(cmdPegar, &QPushButton::clicked, this, [this] { cmdPegar_Click(); });
    connect(txtOrigen, &QLineEdit::returnPressed, this, [this] { TraeCSV(); });
}

void ImportCSV::Form_Load(const QString& tituloColumna)
{
    if (QWidget* p = parentWidget())
        move(p->geometry().topLeft() + QPoint(forms::Px(3000), forms::Px(780)));
    // With a column title of "DIAM" the window reads as the caption followed by " @DIAM"; an empty
    // title keeps the one set in the constructor.
    if (!tituloColumna.isEmpty())
        setWindowTitle(forms::Caption(0, 81, windowTitle()) + QStringLiteral(" @") + tituloColumna);
    Label1->setText(forms::Caption(2, 81));
    Label2->setText(forms::Caption(3, 81));
    cmdPegar->setText(forms::Caption(12, 2, cmdPegar->text()));
    cmdPegar->setEnabled(false);
}

void ImportCSV::cmdRutaCSV_Click()
{
    ui::FileRequest pide;
    pide.mode = ui::FileMode::Open;
    pide.filter = QStringLiteral("*.CSV|*.CSV");
    const std::optional<QString> elegido = ui::current().chooseFile(pide);
    // A cancelled choice leaves the path and any text already read as they were.
    if (!elegido || elegido->isEmpty())
        return;
    txtOrigen->setText(*elegido);
    txtOrigen->setFocus();
    TraeCSV();
}

void ImportCSV::TraeCSV()
{
    // The box, the stored text and the button are reset together before anything can fail, so an
    // early return below cannot leave the previous file ready to paste under the new path.
    Text1->clear();
    texto_.clear();
    cmdPegar->setEnabled(false);
    const QString ruta = files::resolve(vb::Trim(txtOrigen->text()));
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::MsgBox(ruta + QStringLiteral("\n\n") + f.errorString(), ui::Buttons::Ok, ui::Icon::Exclamation,
                   objectName() + QStringLiteral(". TraeCSV."));
        return;
    }
    // A spreadsheet's UTF-8 file (with or without its byte-order mark)
    // reads as what it holds; the suite's own files are Windows-1252.
    const QString contenido = files::decodeText(f.readAll());
    ErrorCSV error;
    const std::optional<QString> texto = TextoImportacionDeCSV(contenido, &error);
    if (!texto) {
        // Nothing of a malformed file is offered for pasting.
        ui::MsgBox(ruta + QStringLiteral("\n\n") + LangText(4, 81) + u' ' + NumberText(error.linea) + QStringLiteral(", ")
                       + LangText(5, 81) + u' ' + NumberText(error.columna) + QStringLiteral(": ") + error.motivo,
                   ui::Buttons::Ok, ui::Icon::Exclamation, objectName() + QStringLiteral(". TraeCSV."));
        return;
    }
    texto_ = *texto;
    Text1->setPlainText(texto_);
    // The right is tested here and not before reading, so a user without it can still view the
    // file.
    cmdPegar->setEnabled(Globales().DerechosUsuario.tiene(Derecho::Capturar));
}

void ImportCSV::cmdPegar_Click()
{
    // An edited box is imported as shown, one line a record.
    const QString shown = Text1->toPlainText();
    QString texto = texto_;
    // The box gives its line ends back as "\n" alone, so texto_ is brought to the same form before
    // comparing: "a\r\nb" and "a\nb" count as unedited and texto_ goes on unchanged. Without this,
    // text with "\r\n" line ends would pass for edited.
    if (shown != QString(texto_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        texto = TextoImportacionDelPortapapeles(shown);
    // On false the window stays open with its text and both column numbers, so the user can
    // correct them and press again.
    if (!ImportaEnHoja(objectName(), 81, Destino, texto, true, int(vb::Val(txtColFec->text())),
                       int(vb::Val(txtColTime->text()))))
        return;
    accept();
}

} // namespace vt
