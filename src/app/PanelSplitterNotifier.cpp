#include "app/PanelSplitterNotifier.h"
