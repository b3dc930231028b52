// The one error shape of the program: a number the handlers can test and a description a user
// can read. The engine and the picture control throw subclasses of it; the window's handler
// wrapper shows the description of whatever reaches it.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace lumidex {

class Error : public std::exception {
public:
    Error(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toStdString()) {}

    int Number() const noexcept { return m_number; }
    const QString& Description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    std::string m_what;
};

} // namespace lumidex
