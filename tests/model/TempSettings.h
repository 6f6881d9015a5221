#pragma once

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

// Points every settings store of the process at a fresh temporary folder for
// the life of the object, so that tests never touch the user's settings.
// The stores stay pointed away from the user's folder afterwards.
class TempSettings
{
public:
    TempSettings()
    {
        _old_xdg = qgetenv("XDG_CONFIG_HOME");
        _had_xdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", _dir.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir.path());
    }
    ~TempSettings()
    {
        if (_had_xdg)
            qputenv("XDG_CONFIG_HOME", _old_xdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    QByteArray _old_xdg;
    bool _had_xdg = false;
};
