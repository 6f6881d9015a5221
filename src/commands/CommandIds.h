#pragma once

// What each undo command class answers from id(). The stack would ask a
// command on top to merge with the next one only on equal ids, and only
// commSetProperty merges (the commands of one panel gesture), so the ids that
// two classes share change nothing. commEditProperties
// answers the number its creator gives; commEditMask and commApplyTransform
// keep QUndoCommand's -1.
namespace CommandIds {

enum : int {
    GroupObjects = 1,
    ReorderObjects = 1,
    UngroupObjects = 2,
    Delete = 3,
    AddToModel = 4,
    StoreMask = 5,
    DivideSeg = 20,
    ChangeCurve = 22,
    AddCurveToFreeTmpl = 23,
    RemoveCurveFromFreeTmpl = 24,
    ChangeTransform = 25,
    EditCurveTmpl = 26,
    SetProperty = 27,
    ChangeTemplates = 28,
    ChangeTypeTemplates = 29,
    ChangeSourcePict = 30,
    RemoveCurveFromVectorMask = 31,
    RemoveEdgeFromMesh = 32,
    InsertEdge = 33,
    EditVectorMask = 34,
    ApplyFormData = 35,
    RemoveWrinkles = 36,
    ResizeCurve = 37,
    ChangeObject = 38,
    SmoothNode = 39,
    AddNode = 40,
    OpenCurve = 41,
    CloseCurve = 42,
    CreateVectorMask = 43,
    BreakCurve = 44,
    MergeCurve = 44,
    RefreshForm = 46,
    ChangePictures = 47,
    SetMaskTransparent = 48,
};

} // namespace CommandIds
