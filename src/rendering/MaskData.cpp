/*
 * Defaults construction and destruction, leaving both to the members themselves.
 */
#include "rendering/MaskData.h"

MaskData::MaskData() = default;

MaskData::~MaskData() = default;
