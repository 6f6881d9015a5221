/*
 * Supplies the mask curve's lifetime members and an empty update hook.
 */
#include "model/MeshTemplateMaskData.h"

MeshTemplateMaskData::MeshTemplateMaskData() = default;

MeshTemplateMaskData::~MeshTemplateMaskData() = default;

void MeshTemplateMaskData::updateMask()
{
}
