// Opening and closing record sources on the catalogue file.
#include "frmDataBase.h"
namespace lumidex {
DBEngine& frmDataBase::Engine() { if (!m_engine) m_engine = std::make_unique<DBEngine>(); return *m_engine; }
void frmDataBase::OpenImagesRecordset(const QString&) {}
void frmDataBase::CloseDatabase() {}
bool frmDataBase::bDatabaseOpen() const { return false; }
}
