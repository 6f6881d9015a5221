#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the name of a new gallery folder.
class NewGalleryFolderWidget : public QDialog
{
    Q_OBJECT

public:
    explicit NewGalleryFolderWidget(QWidget* parent = nullptr);
    ~NewGalleryFolderWidget() override;

    QString folderName() const;

private:
    QLineEdit* _folder_name = nullptr;
};
