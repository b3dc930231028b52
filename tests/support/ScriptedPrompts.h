// Answers the file dialog and the text prompt from queues of their own and records every message
// box, as a person would have answered and seen them.
#pragma once

#include "Prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace lumidex::test {

struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
};

struct DialogShown {
    QString filter;
    QString initialFile;
};

struct PromptShown {
    QString prompt;
    QString title;
    QString initial;
};

class ScriptedPrompts final : public Prompts {
public:
    // nullopt answers with Cancel.
    void QueueOpen(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    bool AnswersLeft() const { return !m_answers.empty(); }
    // nullopt answers the text prompt with Cancel.
    void QueuePrompt(std::optional<QString> answer) { m_promptAnswers.push_back(std::move(answer)); }
    bool PromptAnswersLeft() const { return !m_promptAnswers.empty(); }

    std::optional<QString> ShowOpen(QWidget* parent, const QString& filter, const QString& initialFile) override;
    // Answered from the same queue as ShowOpen: both are the file dialog.
    std::optional<QString> ShowSave(QWidget* parent, const QString& filter, const QString& initialFile) override
    {
        return ShowOpen(parent, filter, initialFile);
    }
    std::optional<QString> ShowFolder(QWidget* parent, const QString& initialFolder) override
    {
        return ShowOpen(parent, QString(), initialFolder);
    }
    std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& initial) override;
    void MsgBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon) override;
    // Records the file instead of opening it.
    void OpenWithDesktop(const QString& path) override { m_opened.push_back(path); }
    const std::vector<QString>& FilesOpened() const { return m_opened; }

    std::vector<ShownMessage> TakeMessages();
    const std::vector<DialogShown>& Dialogs() const { return m_dialogs; }
    // A dialog appeared with no answer queued (it was answered with Cancel): a person would
    // have seen it, so tests and the scenario driver treat it as a failure.
    bool UnexpectedDialogShown() const { return m_unexpectedDialog; }
    const std::vector<PromptShown>& PromptsShown() const { return m_prompts; }
    // Likewise a text prompt with no answer queued (answered with Cancel).
    bool UnexpectedPromptShown() const { return m_unexpectedPrompt; }

private:
    std::deque<std::optional<QString>> m_answers;
    std::vector<ShownMessage> m_messages;
    std::vector<DialogShown> m_dialogs;
    bool m_unexpectedDialog = false;
    std::deque<std::optional<QString>> m_promptAnswers;
    std::vector<PromptShown> m_prompts;
    bool m_unexpectedPrompt = false;
    std::vector<QString> m_opened;
};

} // namespace lumidex::test
