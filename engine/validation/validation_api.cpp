// Exported building-society lookup: a locked wrapper over the engine's own.
#include "../lock.h"
#include "building_society.h"
#include "qevbank.h"

extern "C" {

QEV_API long GetBuildingSocietyRecord(BuildingSocietyRec *buildingSocietyRecord) {
  qev::EngineLock lock;
  return qev::getBuildingSocietyRecord(buildingSocietyRecord);
}

}  // extern "C"
