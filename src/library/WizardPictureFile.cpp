/*
 * Finds, checks and reads picture files for the wizards, and keeps the last folder in the
 * settings. A read passes through three gates: the size in the header, the decoding itself, and
 * the size of the decoded image. While decoding runs, a message handler shared by the process
 * listens for the decoder's warning, and a pointer held per thread leads that warning to the read
 * that caused it.
 */
#include "library/WizardPictureFile.h"

#include "templates/PictImageCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMutex>
#include <QSettings>
#include <QUrl>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("WizardPictureFile", text);
}

const int UnstatedDpi = 72;

QSettings projectConfig()
{
    return QSettings(QStringLiteral("quillion_config"), QStringLiteral("project_config"));
}

QString folderKey()
{
    return QStringLiteral("source_image_path");
}

// The picture decoders fill what a cut-off file lacks with grey and only
// warn; the warning, caught while this thread decodes, is the one sign that
// part of the picture is missing.
thread_local bool* cutOffSeen = nullptr;
// The handler in place before the first watch; catchCutOff hands every message on to it, so
// logging goes on during a read.
QtMessageHandler passedOn = nullptr;
QMutex handlerGuard;
int watchingReads = 0;

void catchCutOff(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (cutOffSeen && type == QtWarningMsg && text.contains(QLatin1String("premature end"), Qt::CaseInsensitive))
        *cutOffSeen = true;
    if (passedOn)
        passedOn(type, context, text);
}

// Lives around one decode. A thread may hold only one at a time, because the destructor clears the
// thread's pointer and does not restore an earlier one.
class CutOffWatch
{
public:
    CutOffWatch()
    {
        QMutexLocker lock(&handlerGuard);
        // Only the first of several overlapping watches installs the handler. A second install
        // would return catchCutOff itself as the former handler, and it would then call itself
        // without end.
        if (watchingReads++ == 0)
            passedOn = qInstallMessageHandler(catchCutOff);
        cutOffSeen = &_seen;
    }
    ~CutOffWatch()
    {
        // Cleared before _seen goes away, so a later warning on this thread has no dead flag to
        // write to.
        cutOffSeen = nullptr;
        QMutexLocker lock(&handlerGuard);
        if (--watchingReads == 0)
            qInstallMessageHandler(passedOn);
    }
    bool seen() const { return _seen; }

private:
    bool _seen = false;
};

} // namespace

QString WizardPictureFile::fileFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return tr("All Images (%1);;Image Files (*.bmp);; PNG Files (*.png);; Jpeg (*.jpg)")
        .arg(patterns.join(QLatin1Char(' ')));
}

QString WizardPictureFile::startFolder()
{
    const QString stored = projectConfig().value(folderKey()).toString();
    // An empty entry stays empty here, because QDir would turn it into ".", the current folder.
    const QString folder = stored.isEmpty() ? QString() : QDir(stored).path();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

void WizardPictureFile::rememberFolderOf(const QString& file)
{
    QSettings settings = projectConfig();
    settings.setValue(folderKey(), QFileInfo(file).absolutePath());
}

QString WizardPictureFile::droppedPictureFile(const QMimeData* data)
{
    if (!data)
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QFileInfo file(urls.first().toLocalFile());
    // The suffix is lowered first, so PHOTO.PNG matches png. The content is not looked at until
    // read.
    if (!QImageReader::supportedImageFormats().contains(file.suffix().toLower().toLatin1()))
        return QString();
    return file.absoluteFilePath();
}

bool WizardPictureFile::sizeAllowed(const QSize& size)
{
    return PictImageCodec::sizeAllowed(size);
}

bool WizardPictureFile::read(const QString& path, QImage& image, QString& message)
{
    const QString name = QDir::toNativeSeparators(path);
    QImageReader reader(path);
    const QSize size = reader.size();
    // Some formats cannot tell their size before decoding; an invalid size passes here and the
    // decoded image is checked below.
    if (size.isValid() && !sizeAllowed(size)) {
        message = PictImageCodec::tooLargeText(size, name);
        return false;
    }
    QImage decoded;
    bool cutOff = false;
    {
        CutOffWatch watch;
        decoded = reader.read();
        cutOff = watch.seen();
    }
    if (decoded.isNull()) {
        message = tr("Cannot read the picture %1: %2").arg(name, reader.errorString());
        return false;
    }
    if (cutOff) {
        message = tr("The picture %1 is damaged: only part of it could be read. Please choose another picture.")
                      .arg(name);
        return false;
    }
    if (!sizeAllowed(decoded.size())) {
        message = PictImageCodec::tooLargeText(decoded.size(), name);
        return false;
    }
    // The caller's image is touched only on success; each failure above leaves it as it was.
    image = std::move(decoded);
    return true;
}

int WizardPictureFile::statedDpi(const QImage& image, bool horizontal)
{
    const int perMetre = horizontal ? image.dotsPerMeterX() : image.dotsPerMeterY();
    // A new image carries Qt's default density, which serves as the mark of a file that stated
    // none.
    const QImage fresh(1, 1, QImage::Format_ARGB32);
    const int unstated = horizontal ? fresh.dotsPerMeterX() : fresh.dotsPerMeterY();
    if (perMetre <= 0 || perMetre == unstated)
        return UnstatedDpi;
    // Dots per metre to dots per inch: 11811 * 0.0254 is 299.9994, rounded to 300. A stated 1
    // rounds to 0 and falls back to 72.
    const int dpi = int(std::lround(perMetre * 0.0254));
    return dpi > 0 ? dpi : UnstatedDpi;
}
