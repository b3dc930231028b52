// cdlOpenFile: the one file-open dialog the window shares between File, Open and Select Image.
// It remembers its filter and its last file name; with CancelError set, a cancel throws. Each
// filter keeps its own last folder: a name chosen under one filter (a catalogue) is never offered
// under another (for a picture); that one's last folder is offered instead.
#pragma once

#include "LumidexError.h"

#include <QString>

#include <map>

class QWidget;

namespace lumidex {

class Prompts;

inline constexpr int cdlCancel = 32755;

class CommonDialog {
public:
    CommonDialog(Prompts& prompts, QWidget* parent) : m_prompts(prompts), m_parent(parent) {}

    QString Filter;
    bool CancelError = false;
    QString FileName;

    // Shows the dialog with Filter and FileName as its initial file. On a choice FileName takes
    // the full path and true is returned. On a cancel: throws Error(cdlCancel, "Cancel was
    // selected.") when CancelError is set, otherwise returns false and FileName is unchanged.
    bool ShowOpen();

private:
    Prompts& m_prompts;
    QWidget* m_parent;
    QString m_chosen;        // the last answer, as FileName took it
    QString m_chosenWith;    // the filter it was chosen under
    std::map<QString, QString> m_folders;  // the last folder chosen from, by filter
};

} // namespace lumidex
