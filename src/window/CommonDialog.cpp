// cdlOpenFile: one file-open dialog shared by File, Open and Select Image, keeping its filter,
// its cancel setting, the last file name and each filter's last folder between uses.
#include "CommonDialog.h"

#include "Prompts.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lumidex {

bool CommonDialog::ShowOpen()
{
    // FileName as the program set it, or as the last answer left it under this same filter.
    const bool otherKind = FileName == m_chosen && m_chosenWith != Filter;
    const auto folder = m_folders.find(Filter);
    const QString initial = !otherKind ? FileName : folder != m_folders.end() ? folder->second : QString();
    std::optional<QString> answer = m_prompts.ShowOpen(m_parent, Filter, initial);
    if (!answer) {
        if (CancelError)
            throw Error(cdlCancel, QCoreApplication::translate("lumidex::frmDataBase", "Cancel was selected."));
        return false;
    }
    FileName = std::move(*answer);
    m_chosen = FileName;
    m_chosenWith = Filter;
    m_folders[Filter] = QFileInfo(FileName).absolutePath() + u'/';
    return true;
}

} // namespace lumidex
