// Defined here so that the type information of each interface exists once, in this library.

#include <vex/store/vexdatasource.h>
#include <vex/store/vexdatastore.h>

VEXDataSource::~VEXDataSource() = default;
VEXDataStore::~VEXDataStore() = default;
VEXDataStore::Iterator::~Iterator() = default;
