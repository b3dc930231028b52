// The Qt side of the prompt seam: the file-open dialog, the text prompt and OK-only message boxes.
#include "Prompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace lumidex {

namespace {

// "*.Mdb" -> "*.[mM][dD][bB]": the dialog's wildcard matching then ignores letter case on every
// platform, whatever case the user's files carry. A pattern that already holds a set is kept.
QString CaseFreePattern(const QString& pattern)
{
    if (pattern.contains(u'['))
        return pattern;
    QString result;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += u'[' + c.toLower() + c.toUpper() + u']';
        else
            result += c;
    }
    return result;
}

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns += CaseFreePattern(pattern.trimmed());
        filters += parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}

std::optional<QString> QtPrompts::ShowOpen(QWidget* parent, const QString& filter, const QString& initialFile)
{
    // The patterns are shown in the description already; the case-free sets stay out of sight.
    const QString path = QFileDialog::getOpenFileName(parent, QCoreApplication::translate("lumidex::frmDataBase", "Open"), initialFile,
                                                      QtNameFilters(filter).join(QStringLiteral(";;")), nullptr,
                                                      QFileDialog::HideNameFilterDetails);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::ShowSave(QWidget* parent, const QString& filter, const QString& initialFile)
{
    const QString path = QFileDialog::getSaveFileName(parent, QCoreApplication::translate("lumidex::frmDataBase", "New Catalogue"), initialFile,
                                                      QtNameFilters(filter).join(QStringLiteral(";;")), nullptr,
                                                      QFileDialog::HideNameFilterDetails);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::ShowFolder(QWidget* parent, const QString& initialFolder)
{
    const QString path = QFileDialog::getExistingDirectory(parent, QCoreApplication::translate("lumidex::frmDataBase", "Add Folder"), initialFolder);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompts::InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                           const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void QtPrompts::MsgBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon)
{
    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::Ok, parent);
    // Messages carry names from outside; a name that looks like markup must not be rendered,
    // nor load the images and follow the links it names.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Prompts::OpenWithDesktop(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace lumidex
