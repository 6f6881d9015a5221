#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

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
    // Why the text cannot name a gallery file (empty, a folder separator,
    // "." or ".."), or empty when it can: the file must land in the folder.
    static QString nameProblem(const QString& name);
    // The folder new gallery files go in: the stored one, or the program's
    // data folder before one was stored. Nothing is written.
    static QString galleriesLocation();

private slots:
    void on_buttonBox_accepted();
    void on_selectLocation_clicked();

private:
    void _check_name();

    QLineEdit* _location = nullptr;
    QLabel* _name_problem = nullptr;
    QPushButton* _ok = nullptr;
    QLineEdit* _gallery_name = nullptr;
    QString _name;
};
