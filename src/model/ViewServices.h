#pragma once

#include "model/TGraphicsBase.h"

class vGLWidget;

// The view lies floors above the model; it hands the hub the one thing the
// hub asks of it, so that the model includes no widget.
struct ViewServices
{
    // The object a search for the current layer section starts from: the
    // view's selected object when exactly one is selected, else the model of
    // its document; null when there is neither.
    TGraphicsBase (*sectionSearchStart)(vGLWidget* view) = nullptr;
};

void setViewServices(const ViewServices& services);
const ViewServices& viewServices();
