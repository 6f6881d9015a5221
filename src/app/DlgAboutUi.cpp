/*
 * Builds the about box in code: a fixed-size dialog, a picture label covering it and two
 * transparent text labels on top. All three labels are children of the dialog, which deletes them.
 */
#include "app/DlgAboutUi.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QPixmap>

void Ui::DlgAbout::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DlgAbout"));
    // The box is its picture, whole: no strip beside it and nothing cut off below.
    const QSize pictureSize(640, 480);
    dialog->setFixedSize(pictureSize);
    dialog->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    dialog->setStyleSheet(QStringLiteral("QWidget\n{\n\tfont-size:11px;\n\tcolor: \"#d2d2d2\";\n}"));
    dialog->setWindowTitle(QString());

    // Created first, so that the text labels, later siblings, are stacked above the picture.
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(QPoint(0, 0), pictureSize));
    label->setPixmap(QPixmap(QStringLiteral(":/images/resources/images/ql_icon_mini.png")));
    label->setScaledContents(true);

    labelVersion = new QLabel(dialog);
    labelVersion->setObjectName(QStringLiteral("labelVersion"));
    // Tall enough for the 18-point line's descenders, on the same middle
    // as the band's first line.
    labelVersion->setGeometry(QRect(132, 9, 371, 30));
    QFont versionFont(QStringLiteral("Arial"), 18);
    versionFont.setBold(false);
    versionFont.setItalic(false);
    labelVersion->setFont(versionFont);
    // The label's own sheet repeats the 18-point font because the dialog's 11px rule would
    // otherwise override the one given by setFont.
    labelVersion->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0%);\nfont: 18pt \"Arial\";"));
    labelVersion->setAlignment(Qt::AlignCenter);
    // Mouse events pass through to the picture label, which ignores them, so they reach the dialog
    // and its click handling.
    labelVersion->setAttribute(Qt::WA_TransparentForMouseEvents);

    labelBuild = new QLabel(dialog);
    labelBuild->setObjectName(QStringLiteral("labelBuild"));
    labelBuild->setGeometry(QRect(190, 43, 261, 20));
    labelBuild->setStyleSheet(QStringLiteral("background-color: rgba(0,0,0,0%)"));
    labelBuild->setAlignment(Qt::AlignCenter);
    labelBuild->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Matches slots to children by object name, so it has to follow the setObjectName calls.
    QMetaObject::connectSlotsByName(dialog);
}
