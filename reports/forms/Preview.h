#pragma once

#include "platform/draw/PrintJob.h"
#include "platform/draw/Target.h"
#include "reports/MarcadoPreview.h"

#include <QDialog>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace vt {

// Where the viewer's page stands for a zoom level, in twips of a window of
// W x H (its outer size): the frame, the picture inside it (its size; its
// corner moves with the panning bars) and the four bars.
struct DisenoPreview {
    QRectF Frame1;
    double anchoPicture = 0, altoPicture = 0;
    bool panVertical = false, panHorizontal = false;
    QRectF VScroll1, HScroll1, VScroll2, HScroll2;
};
// `zoom` 1 to 3 upright (whole page, page width, 1.33 times), 1 and 2
// lying (1.4 times the width, whole page).
DisenoPreview CalculaDisenoPreview(int zoom, bool horizontal, double W, double H);
// The level after `zoom`: back to 1 after 3 upright and after 2 lying.
int SiguienteZoom(int zoom, bool horizontal);
// The picture's corner for a panning bar at `valor` (0 to 6).
double Desplazamiento(double picture, double frame, int valor);

// The picture box the page is drawn into; it shows the last drawing.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent) {}
    void muestra(const QImage& imagen);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage imagen_;
};

// The viewer of a text report in the page markup: one page at a time,
// zoomed, printed (one page or all, to a printer or a PDF file) and exported
// for a spreadsheet or as text, then offered for mailing. The page settings
// are kept per title.
class Preview : public QDialog {
    Q_OBJECT
public:
    explicit Preview(QWidget* parent = nullptr);
    ~Preview() override;

    // Set by the caller before each showing.
    QString PrevTit;
    QString PrevGlp;
    qint16 PrevCxH = 90;
    qint16 PrevRxH = 66;
    qint16 PrintOff = 0;     // -1: printing off
    qint16 ExportOff = 0;    // -1: both exports off

    QFrame* Frame1;
    PicturePreview* Picture1;
    QScrollBar* VScroll2;
    QScrollBar* HScroll2;
    QScrollBar* VScroll1;
    QScrollBar* HScroll1;
    QPushButton* bMovPag;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* txtMrg;
    QLineEdit* txtRen;
    QLineEdit* txtCol;
    QScrollBar* VScrMrg;
    QScrollBar* VScrRen;
    QScrollBar* VScrCol;
    QPushButton* bZoom;
    QPushButton* bImprime;
    QCheckBox* chkPrintAll;
    std::array<QPushButton*, 2> bExport;

    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    // Draws the current page into the picture, or prints.
    void FiletoSalida(bool impresora);
    // Exports the markup into `destino` (xlsx: a workbook; else TAB text).
    bool FiletoExcel(const QString& destino, bool libro);
    void InfoConf(const QString& modo);
    void ZoomAcomoda();
    void ActualLetrero();
    static QString GetFolderPath();

    void bZoom_Click();
    void bImprime_Click();
    void bExport_Click(int index);
    void bMovPag_Click();

    int Zoom() const { return zoom_; }
    int Orientacion() const { return orientacion_; }
    int PaginaV() const { return paginaV_; }
    int PaginaH() const { return paginaH_; }
    // The last page drawn on the screen (its record is kept while
    // `Registrar` is on), and the print job (the record of its last job).
    const draw::ImageTarget* Pagina() const { return pagina_.get(); }
    draw::PrintJob& Trabajo() { return trabajo_; }
    void Registrar(bool on);
    // Pages drawn on the screen since the window opened: a drawing done
    // once per change, never once per control touched.
    int Dibujos() const { return dibujos_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    void ColocaPicture();
    void CambioPagina();
    void CambioAjuste(QScrollBar* spin, QLineEdit* caja);
    const IndiceMarcado& Indice();
    ConfPagina Ajustes() const;

    int zoom_ = 2;
    int orientacion_ = 1;
    int paginaV_ = 1;
    int paginaH_ = 1;
    bool cargando_ = false;
    bool cargada_ = false;
    bool registrar_ = false;
    int dibujos_ = 0;
    DisenoPreview diseno_;
    std::unique_ptr<draw::ImageTarget> pagina_;
    std::optional<IndiceMarcado> indice_;
    QString indiceDe_;
    draw::PrintJob trabajo_;
};

} // namespace vt
