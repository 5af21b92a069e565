#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// What every chart, analysis and sampling window shares with the main
// window's dispatch and with the callers that embed a chart in a report:
// the members set before it is shown, the kind it keeps in its Tag, the
// redraw on activation, the unload that can leave its picture on the
// clipboard, and the list of open chart windows in load order.
namespace vt {

// DataProcType values of the callers that embed a chart (compared in upper
// case): the general search report and the certificate.
inline const QString ProcBusqueda = QStringLiteral("DIALBUSCG");
inline const QString ProcCertificado = QStringLiteral("CERTIFI");

class VentanaGrafica : public QWidget {
    Q_OBJECT
public:
    // Loading: Tag takes Parametros().ParamGrafica.IndiceGrafica as text
    // and the window joins the end of the open windows. Create it with new:
    // unloading deletes it.
    explicit VentanaGrafica(QWidget* parent = nullptr);
    ~VentanaGrafica() override;

    // Members the caller sets before showing.
    qint16 ColAbs = 0;         // the characteristic charted (1-based)
    QString TipGra;            // the subtype of windows that serve several kinds
    QString Tag;               // the chart kind, as text
    QString DataProcType;      // empty in the main window's charts
    bool AutoUnload = false;   // unload 1 s after the first drawing
    bool ClipatUnload = false; // the unload leaves the picture on the clipboard

    // The chart kind of Tag, 0 when it is not a number.
    int Tipo() const;
    // DataProcType, in upper case, names one of the embedding callers.
    bool Incrustada() const;
    bool Busqueda() const;

    // Brings the window to the front (shown, raised, activated): the
    // activation redraws it.
    void Muestra();
    // Shows the window modally and returns once it is unloaded, with the
    // picture it had then (null when it never drew).
    QImage MuestraModal();
    // Closes the window; it is deleted on return to the event loop.
    void Unload();

    // The picture of the last drawing; null before the first one.
    virtual QImage Picture() const = 0;

    // Clears the clipboard and puts the picture on it (nothing for a null one).
    static void AlPortapapeles(const QImage& picture);

    // The chart windows loaded and not yet unloaded, first loaded first.
    static QList<VentanaGrafica*> Abiertas();

signals:
    // Emitted by the unload, with the picture it left.
    void descargada(const QImage& picture);

protected:
    // Draws the chart again from its rows for ColAbs.
    virtual void Redibuja() = 0;
    // Muestra brought the window to the front and asked for its
    // activation; a window manager activates one window at most, and not
    // at once, so a window whose drawing comes with the activation draws
    // here as well.
    virtual void Traida() {}
    // The window became active: redraws, except once after
    // Seleccion().SaltaRedibujo was set (the flag is then cleared).
    virtual void Form_Activate();
    // Unloading: with ClipatUnload the clipboard is cleared and gets the
    // picture. A derived window that overrides it calls this one last.
    virtual void Form_Unload();
    // The derived window calls it after every drawing: with AutoUnload the
    // first drawing unloads the window a second later.
    void DibujoTerminado();

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void quitaDeAbiertas();

    bool descargaProgramada_ = false;
    bool descargada_ = false;
};

} // namespace vt
