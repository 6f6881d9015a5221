// Registers the template subsystem's kinds with the object registry, and
// hands the model the picture services its previews need.

#include "model/PreviewPictures.h"
#include "model/TObjects.h"
#include "templates/TBigPict.h"
#include "templates/TCircleStrokesTemplate.h"
#include "templates/TLinearStrokesTemplate.h"
#include "templates/TRadialStrokesTemplate.h"
#include "templates/TSigmoidStrokesTemplate.h"
#include "templates/TSpiralStrokesTemplate.h"

namespace {

// Gives each handle type a plain function of the one signature the registry takes, by
// default-constructing the handle and converting it.
template <class Handle>
TGraphicsPersistent make()
{
    return Handle();
}

TGraphicsPersistent makePict()
{
    return TPict::createInstance();
}

TGraphicsPersistent makeBigPict()
{
    return TBigPict::createInstance();
}

TGraphicsBase largePicture(const QImage& image)
{
    return TBigPict(image, 1.0, 1.0, true);
}

TGraphicsBase plainPicture(const QImage& image)
{
    return TPict(image, 1.0, 1.0);
}

// The type is checked before the object is wrapped as a picture; null or any other kind gives a
// null image.
QImage pictureImage(const TGraphicsBase& picture)
{
    if (picture.isNull() || !isPictureType(picture->objectType()))
        return QImage();
    return TPict(picture).image();
}

// Every kind is entered twice with the same creator, under its type code and under a small legacy
// number, so a new kind needs a line in each block. The result exists only so that the call can
// initialise a constant.
bool registerKinds()
{
    TObjects::registerCreator(0x1000200u, &makePict);
    TObjects::registerCreator(0x1000201u, &makeBigPict);
    TObjects::registerCreator(0x1001101u, &make<TLinearStrokesTemplate>);
    TObjects::registerCreator(0x1001102u, &make<TSigmoidStrokesTemplate>);
    TObjects::registerCreator(0x1001103u, &make<TCircleStrokesTemplate>);
    TObjects::registerCreator(0x1001104u, &make<TRadialStrokesTemplate>);
    TObjects::registerCreator(0x1001105u, &make<TSpiralStrokesTemplate>);

    TObjects::registerLegacyCreator(1, &makePict);
    TObjects::registerLegacyCreator(2, &makeBigPict);
    TObjects::registerLegacyCreator(20, &make<TLinearStrokesTemplate>);
    TObjects::registerLegacyCreator(21, &make<TSigmoidStrokesTemplate>);
    TObjects::registerLegacyCreator(22, &make<TCircleStrokesTemplate>);
    TObjects::registerLegacyCreator(23, &make<TRadialStrokesTemplate>);
    TObjects::registerLegacyCreator(24, &make<TSpiralStrokesTemplate>);

    // Plain function pointers let the model make and read pictures without including the template
    // headers.
    PreviewPictureServices services;
    services.makeLargePicture = &largePicture;
    services.makePicture = &plainPicture;
    services.pictureImage = &pictureImage;
    setPreviewPictureServices(services);
    return true;
}

// Runs the registration during static initialisation, when the order between source files is not
// fixed: nothing called from there may count on another file's globals being constructed already.
const bool registered = registerKinds();

} // namespace
