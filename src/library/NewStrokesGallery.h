#pragma once

#include <QDialog>

class QLineEdit;

// The small dialog in which the user names a new gallery and chooses the
// folder its file goes in.
class NewStrokesGallery : public QDialog
{
    Q_OBJECT

public:
    explicit NewStrokesGallery(QWidget* parent = nullptr);
    ~NewStrokesGallery() override;

    // The gallery file: the typed name with ".glrx" in the stored folder.
    QString galleryPathFileName() const;
    // The name typed when OK was pressed.
    QString name() const { return _name; }

private slots:
    void on_buttonBox_accepted();
    void on_selectLocation_clicked();

private:
    QLineEdit* _location = nullptr;
    QLineEdit* _gallery_name = nullptr;
    QString _name;
};
