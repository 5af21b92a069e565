/*
 * Gathers notice texts from table TEX and shows them in a read-only window. Showing the window
 * runs Form_Load, which reads the whole table, asks ClavesDe for the text keys of ColAbs and lets
 * ArmaAviso join the texts whose switches in Ver are on. ColAbs, Ver and ClavesDe therefore have
 * to be set before the window is shown. ArmaAviso and LeeTablaTex do not use the dialog and can be
 * called without one.
 */
#include "dialogs/Aviso.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "dialogs/FormSupport.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Strings.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace vt {

TextoAviso ArmaAviso(InterruptoresAviso& ver, const ClavesAviso& claves, const QList<FilaTex>& tex)
{
    TextoAviso out;
    const std::pair<bool, QString> order[] = {{ver.VerInformacion, claves.Informacion},
                                              {ver.VerAvisoLimites, claves.Limites},
                                              {ver.VerAvisoCorridas, claves.Corridas},
                                              {ver.VerAvisoAdhesion, claves.Adhesion}};
    for (const auto& [on, rawKey] : order) {
        // A switch that is off adds nothing, neither to the caption nor to the text.
        if (!on)
            continue;
        // The trimmed key is compared exactly with Clave, so case matters, and the first matching
        // row wins.
        const QString key = vt::vb::Trim(rawKey);
        out.Titulo += QStringLiteral(" ") + key;
        const FilaTex* found = nullptr;
        for (const FilaTex& row : tex) {
            if (row.Clave == key) {
                found = &row;
                break;
            }
        }
        if (found) {
            // The seven lines are joined with nothing between them, so any space or break must
            // come from the table's own text.
            for (const QString& line : found->Lineas)
                out.Texto += line;
        } else {
            out.Texto += QStringLiteral("TEXCLAVE = '") + key + QStringLiteral("' Not Found");
        }
        out.Texto += QStringLiteral("\r\n\r\n");
    }
    // Ver belongs to the caller, so the information text has to be asked for again before each
    // showing, while the other three switches stay as they were.
    ver.VerInformacion = false;
    return out;
}

QList<FilaTex> LeeTablaTex(const vt::db::Conexion& con)
{
    QList<FilaTex> rows;
    vt::db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM TEX"), con, vt::db::CursorType::ForwardOnly);
    while (!rs.Eof()) {
        FilaTex row;
        row.Clave = rs.value(QStringLiteral("TEXCLAVE")).toString();
        for (int i = 0; i < 7; ++i) {
            // i runs from 0 to 6, which gives the columns TEXLIN01 to TEXLIN07.
            const QString column = QStringLiteral("TEXLIN0") + QChar(u'1' + i);
            row.Lineas[i] = rs.value(column).toString();
        }
        rows.append(row);
        rs.MoveNext();
    }
    rs.Close();
    return rows;
}

Aviso::Aviso(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Aviso"));
    setWindowTitle(QStringLiteral("AVISO"));
    setFont(forms::FontOf(QStringLiteral("Tahoma"), 9));
    setFixedSize(forms::Px(8745), forms::Px(7245));
    Text1 = new QTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFont(forms::FontOf(QStringLiteral("Tahoma"), 9.75));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
}

Aviso& Aviso::Instance()
{
    // Created at the first call and shared afterwards, so the fields set by one caller remain
    // until another changes them.
    static Aviso* form = new Aviso();
    return *form;
}

void Aviso::Form_Load()
{
    Text1->clear();
    QString caption = forms::Caption(0, 3, QStringLiteral("AVISO"));
    QList<FilaTex> tex;
    // When the read fails, tex stays empty and each notice switched on shows its Not Found line
    // instead.
    try {
        // The caller's connection, else the program's configuration one.
        tex = LeeTablaTex(ConConfig.isOpen() ? ConConfig : Globales().ConConfig);
    } catch (const vt::db::DbException& e) {
        ReportError(QStringLiteral("Aviso. Form_Load()"), ToErrorInfo(e));
    }
    // Without a ClavesDe function all four keys are empty.
    const ClavesAviso claves = ClavesDe ? ClavesDe(ColAbs) : ClavesAviso();
    const TextoAviso t = ArmaAviso(Ver, claves, tex);
    setWindowTitle(caption + t.Titulo);
    Text1->setPlainText(t.Texto);
}

void Aviso::showEvent(QShowEvent* e)
{
    Form_Load();
    QDialog::showEvent(e);
}

} // namespace vt
