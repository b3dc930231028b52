// The seam between the window and the person: the file-open dialog, a one-line text prompt and
// message boxes. The
// program passes QtPrompts; tests pass a scripted implementation that answers in advance.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace lumidex {

enum class MessageIcon { None, Information, Warning, Critical };

class Prompts {
public:
    virtual ~Prompts() = default;

    // `filter` is in the "description|pattern" form (patterns matched without regard to letter
    // case). Returns the chosen file's full path, or nullopt when the person cancelled.
    virtual std::optional<QString> ShowOpen(QWidget* parent, const QString& filter, const QString& initialFile) = 0;
    // The same for a new file: the full path of a name to make, which need not exist.
    virtual std::optional<QString> ShowSave(QWidget* parent, const QString& filter, const QString& initialFile) = 0;
    // The same for a folder that exists.
    virtual std::optional<QString> ShowFolder(QWidget* parent, const QString& initialFolder) = 0;
    // A one-line text prompt with OK and Cancel, its line holding `initial` to start with.
    // Returns the text, or nullopt when the person cancelled. The text shows as typed, so it
    // never asks for a password.
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                            const QString& initial) = 0;
    // A message box with an OK button only.
    virtual void MsgBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) = 0;
    // Opens the file `path` with the desktop's default program for it.
    virtual void OpenWithDesktop(const QString& path);
};

class QtPrompts final : public Prompts {
public:
    std::optional<QString> ShowOpen(QWidget* parent, const QString& filter, const QString& initialFile) override;
    std::optional<QString> ShowSave(QWidget* parent, const QString& filter, const QString& initialFile) override;
    std::optional<QString> ShowFolder(QWidget* parent, const QString& initialFolder) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& initial) override;
    void MsgBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) override;
};

// "Korvane Image Database (*.MDB)|*.Mdb" -> "Korvane Image Database (*.MDB) (*.[mM][dD][bB])" for
// QFileDialog: every letter of a pattern matches either case, so that x.mdb, x.MDB and x.Mdb show.
QStringList QtNameFilters(const QString& filter);

} // namespace lumidex
