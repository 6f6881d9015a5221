#pragma once

class ObjStreamReader;

// Reads the record that the outlines and traced-area kinds both write after
// the common template part in the old object stream: the base rectangle, the
// three tracing settings and the mask flag, among fields neither kind keeps,
// which are read past. False when the stream fails before the record's end.
bool readTraceStreamRecord(ObjStreamReader* reader, double& base_x0, double& base_y0, double& base_x1,
                           double& base_y1, int& detailing, int& smoothness, int& clearing_level, bool& mask_gen);
