// Answers the file dialog and the text prompt from queues and records every message box, so that tests drive the
// real window the way a person would.
#include "ScriptedPrompts.h"

namespace lumidex::test {

std::optional<QString> ScriptedPrompts::ShowOpen(QWidget*, const QString& filter, const QString& initialFile)
{
    m_dialogs.push_back({filter, initialFile});
    if (m_answers.empty()) {
        m_unexpectedDialog = true;
        return std::nullopt;
    }
    const bool cancelled = !m_answers.front().has_value();
    const QString path = m_answers.front().value_or(QString());
    m_answers.pop_front();
    if (cancelled)
        return std::nullopt;
    return path;
}

std::optional<QString> ScriptedPrompts::InputBox(QWidget*, const QString& prompt, const QString& title,
                                                 const QString& initial)
{
    m_prompts.push_back({prompt, title, initial});
    if (m_promptAnswers.empty()) {
        m_unexpectedPrompt = true;
        return std::nullopt;
    }
    const bool cancelled = !m_promptAnswers.front().has_value();
    const QString text = m_promptAnswers.front().value_or(QString());
    m_promptAnswers.pop_front();
    if (cancelled)
        return std::nullopt;
    return text;
}

void ScriptedPrompts::MsgBox(QWidget*, const QString& text, const QString& caption, MessageIcon icon)
{
    m_messages.push_back({text, caption, icon});
}

std::vector<ShownMessage> ScriptedPrompts::TakeMessages()
{
    return std::exchange(m_messages, {});
}

} // namespace lumidex::test
