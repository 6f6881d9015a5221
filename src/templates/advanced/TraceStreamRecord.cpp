/*
 * Reads one fixed record field by field; the order of the calls is the stream layout, so none may
 * be moved or left out even where its value is thrown away.
 */
#include "templates/advanced/TraceStreamRecord.h"

#include "model/ObjStreamReader.h"

bool readTraceStreamRecord(ObjStreamReader* reader, double& base_x0, double& base_y0, double& base_x1,
                           double& base_y1, int& detailing, int& smoothness, int& clearing_level, bool& mask_gen)
{
    qint32 number = 0;
    double dropped = 0.0;
    bool flag = false;
    // The chain stops at the first failed read, so on false the outputs before that point already
    // hold new values. number, dropped and flag are overwritten repeatedly just to move the reader
    // on.
    return reader->readExtended(base_x0) && reader->readExtended(base_y0) && reader->readExtended(base_x1)
           && reader->readExtended(base_y1) && reader->readInt(detailing) && reader->readInt(smoothness)
           && reader->readInt(clearing_level) && reader->readInt(number) && reader->readExtended(dropped)
           && reader->readExtended(dropped) && reader->readExtended(dropped) && reader->readInt(number)
           && reader->readInt(number) && reader->readInt(number) && reader->readBool(mask_gen)
           && reader->readBool(flag) && reader->readBool(flag) && reader->readBool(flag);
}
