/*
 * Shows a modal warning and gives it colours from the application palette, so that a parent's
 * style sheet does not show through. The caller waits until the box is closed.
 */
#include "dialogs/PreferencesMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>

void PreferencesMessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    // Taken from the application: the box's own palette could already carry the parent's colours.
    const QPalette plain = QApplication::palette();
    // name() gives the #rrggbb form that style sheets read.
    const auto colour = [&plain](QPalette::ColorRole role) { return plain.color(role).name(); };
    // %2 stands in two places, and the single arg() call fills both.
    box.setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }"
                                     " QLabel { color: %2; background: transparent; }"
                                     " QPushButton { background: %3; color: %4; border: 1px solid %5;"
                                     " border-radius: 3px; padding: 4px 16px; min-width: 48px; }"
                                     " QPushButton:focus { border-color: %6; }")
                          .arg(colour(QPalette::Window), colour(QPalette::WindowText), colour(QPalette::Button),
                               colour(QPalette::ButtonText), colour(QPalette::Mid), colour(QPalette::Highlight)));
    // The icon and the button are made after the box's own sheet: parts
    // made before it keep the colours of the dialog's sheet.
    box.setIcon(QMessageBox::Warning);
    box.addButton(QMessageBox::Ok);
    box.exec();
}
