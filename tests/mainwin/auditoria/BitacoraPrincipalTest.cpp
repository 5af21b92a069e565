// The main window's log-book box on the sample plant's open sheet, offscreen.

#include "core/TextoBitacora.h"
#include "mainwin/common/HojaMuestra.h"
#include "platform/db/Recordset.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Screen.h"

#include <QTextEdit>

using namespace vt;

namespace {

class CajaBitacora : public test::HojaMuestra {
protected:
    void SetUp() override
    {
        HojaMuestra::SetUp();
        if (HasFatalFailure())
            return;
        abre();
    }
    QString guardado(int fila)
    {
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        const qint64 n = w->Table2->model()->value(fila, 0).toLongLong();
        return TextoDeBitacora(c.OpenRecordset(QStringLiteral("SELECT BITACORA FROM Datos WHERE N = ?"), db::CursorType::Static,
                                               db::LockType::ReadOnly, {n})
                                   .value(0));
    }
};

TEST_F(CajaBitacora, EnteringGrowsAndTagsTheColumnLeavingStoresTheTypedNote)
{
    Globales().DerechosUsuario.derecho[5] = true;
    w->Table2->setCurrentCell(2, 6);
    const QString antes = guardado(2);
    w->txtBitacora_GotFocus();
    EXPECT_EQ(w->txtBitacora->height(), vb::TwipsToPixels(900));
    const QString col = w->ColumnaBitacora();
    ASSERT_FALSE(col.isEmpty());
    EXPECT_TRUE(w->txtBitacora->toPlainText().endsWith(u'@' + col + QStringLiteral(" ()\n")));
    // Leaving without typing writes nothing, not even the ready tag.
    w->txtBitacora_LostFocus();
    EXPECT_EQ(w->txtBitacora->height(), vb::TwipsToPixels(315));
    EXPECT_EQ(guardado(2), antes);

    w->txtBitacora_GotFocus();
    w->txtBitacora->moveCursor(QTextCursor::End);
    w->txtBitacora->insertPlainText(QStringLiteral("revisar $") + col + QStringLiteral(" JEFE 01-ene-2025  08:00:00"));
    w->txtBitacora_LostFocus();
    const QString nuevo = guardado(2);
    EXPECT_TRUE(nuevo.contains(u'@' + col + QStringLiteral(" ()\r\nrevisar"))) << nuevo.toStdString();
    EXPECT_FALSE(nuevo.contains(u'$' + col)) << "a typed signature is not stored";

    // The new-row line gives the focus back to the grid.
    w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
    w->txtBitacora_GotFocus();
    EXPECT_EQ(w->txtBitacora->height(), vb::TwipsToPixels(315));
}

TEST_F(CajaBitacora, KeysAreRefusedByTheUsersRights)
{
    // Row 2 gets a note; the first row without one stays empty.
    w->Table2->setCurrentCell(2, 6);
    w->txtBitacora_GotFocus();
    w->txtBitacora->insertPlainText(QStringLiteral("ajuste"));
    w->txtBitacora_LostFocus();
    ASSERT_FALSE(guardado(2).isEmpty());
    int vacia = -1;
    for (int r = 0; r < int(w->Table2->model()->dataRows()) && vacia < 0; ++r)
        if (guardado(r).isEmpty())
            vacia = r;
    ASSERT_GE(vacia, 0);

    DerechosUsuarioT& d = Globales().DerechosUsuario;
    d.derecho[5] = false;
    d.derecho[6] = false;
    w->Table2->setCurrentCell(vacia, 6);
    ui.answer(ui::Answer::Ok);
    int tecla = 'a';
    w->txtBitacora_KeyPress(tecla);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(ui.last().text, LangText(69, 0));

    d.derecho[6] = true;
    tecla = 'a';
    w->txtBitacora_KeyPress(tecla);
    EXPECT_EQ(tecla, int('a')) << "an empty log book may be written";
    w->Table2->setCurrentCell(2, 6);
    ui.answer(ui::Answer::Ok);
    w->txtBitacora_KeyPress(tecla);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(ui.last().text, LangText(70, 0));
    int del = Qt::Key_Delete;
    ui.answer(ui::Answer::Ok);
    w->txtBitacora_KeyDown(del, 0);
    EXPECT_EQ(del, 0);

    d.derecho[5] = true;
    tecla = 'a';
    del = Qt::Key_Delete;
    w->txtBitacora_KeyPress(tecla);
    w->txtBitacora_KeyDown(del, 0);
    EXPECT_EQ(tecla, int('a'));
    EXPECT_EQ(del, int(Qt::Key_Delete));
}

} // namespace
