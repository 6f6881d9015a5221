#pragma once

#include "model/TGraphicsGroup.h"

// A plain group that calls itself a project group; it saves and reads like
// any group, under the element name "Project".
class ProjectAData : public GraphicsGroupData
{
public:
    ProjectAData();
    ~ProjectAData() override;

    unsigned int objectType() const override;
    GraphicsData* createData() const override;
};

class vProject : public TGraphicsGroup
{
public:
    // A new empty project group.
    vProject();
    vProject(const TGraphicsBase& other) : TGraphicsGroup(other) {}
    vProject(const vProject& other) = default;
    vProject& operator=(const vProject& other) = default;

    ProjectAData* data() const { return static_cast<ProjectAData*>(_d); }
    ProjectAData* operator->() const { return data(); }
};
