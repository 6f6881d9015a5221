#include "SampleBarePlugin.h"
