// cdlOpenFile: one file-open dialog shared by File, Open and Select Image, keeping its filter,
// its cancel setting and the last file name between uses.
#include "CommonDialog.h"

#include "Prompts.h"

namespace lumidex {

bool CommonDialog::ShowOpen()
{
    std::optional<QString> answer = m_prompts.ShowOpen(m_parent, Filter, FileName);
    if (!answer) {
        if (CancelError)
            throw Error(cdlCancel, QStringLiteral("Cancel was selected."));
        return false;
    }
    FileName = std::move(*answer);
    return true;
}

} // namespace lumidex
