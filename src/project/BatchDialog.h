#pragma once

#include "model/TLrSection.h"
#include "templates/TPict.h"

#include <QDialog>
#include <QStringList>

class BatchThread;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// The batch export: a list of pictures, each of which in turn takes the place
// of the source picture; the design is rendered again and exported beside
// the picture in the chosen format ("face.jpg" gives "face.jpg.pdf").
class BatchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchDialog(QWidget* parent = nullptr);
    // Waits for a run still going.
    ~BatchDialog() override;

    BatchThread* worker() const { return _thread; }
    const QStringList& files() const { return _files; }

public slots:
    // Any way of closing stops the run and waits for it first.
    void done(int result) override;

private slots:
    void on_buttonAddFiles_clicked();
    void on_buttonStart_clicked();
    void on_buttonStop_clicked();
    void on_buttonClose_clicked();
    void on_formatCombo_currentIndexChanged(int index);
    void _start_render(int index);
    void _finish_render(int index);
    void _fail_render(int index, const QString& reason);
    void _finished();

private:
    void setupUi();
    void setItemText(int index, const QString& pattern, const QString& reason = QString());
    // Ends a run that is still going and waits for it.
    void stopAndWait();
    // Why a batch cannot start, or empty when it can.
    QString startProblem() const;
    void showNote(const QString& text);

    QListWidget* _list = nullptr;
    QPushButton* _add = nullptr;
    QComboBox* _format = nullptr;
    QSpinBox* _dpi = nullptr;
    QLabel* _note = nullptr;
    QPushButton* _start = nullptr;
    QPushButton* _stop = nullptr;
    QPushButton* _close = nullptr;

    QStringList _files;
    TPict _saved_pict;
    BatchThread* _thread = nullptr;
    TLrSection _section = TLrSection(vxGraphics());
    // The page's largest raster resolution; the box offers no more.
    int _max_dpi = 8000;
};
