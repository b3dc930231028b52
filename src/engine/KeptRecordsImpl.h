// What a KeptRecords holds: its private folder and the keep file in it. Private to the engine.
#pragma once

#include "KeptRecords.h"
#include "store/sqlite/KeepFile.h"

#include <QTemporaryDir>

namespace lumidex {

struct KeptRecords::Impl {
    Impl();
    QTemporaryDir folder;  // made for its owner only; removed with everything in it
    engine::sqlite::KeepFile file;
};

} // namespace lumidex
