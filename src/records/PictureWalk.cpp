// Walks folders in name order. Entries are read as the file system's bytes, so that a name which
// is not valid UTF-8 is seen and reported rather than dropped or mangled; each folder's entries
// are sorted by name (exact character order, the same on every machine).
#include "PictureWalk.h"

#include "LumidexError.h"
#include "NameText.h"
#include "Locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace lumidex {

namespace {

QString NotUtf8Reason()
{
    return QCoreApplication::translate("Records", "its name is not valid UTF-8, so a catalogue cannot hold it (rename it to store it)");
}

std::optional<QString> DecodedName(const QByteArray& raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString name = decoder(raw);
    if (decoder.hasError())
        return std::nullopt;
    return name;
}

// The bytes of a name that is not UTF-8, ready to print: printable ASCII as it is, every other
// byte as an escape.
QString ShownBytes(const QByteArray& raw)
{
    QString shown;
    for (const char byte : raw) {
        const auto value = static_cast<uchar>(byte);
        if (value >= 0x20 && value < 0x7F)
            shown += QLatin1Char(byte);
        else
            shown += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

QList<QByteArray> EntryNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.'))
            names.append(name);
    }
    return names;
}

void Walk(const QByteArray& folder, CollectedFiles& found)
{
    struct Entry {
        QString name;
        QByteArray raw;
    };
    std::vector<Entry> entries;
    for (const QByteArray& raw : EntryNames(folder)) {
        const std::optional<QString> name = DecodedName(raw);
        if (!name) {
            found.unusable.push_back({ShownBytes(folder + '/' + raw), NotUtf8Reason()});
            continue;
        }
        entries.push_back({*name, raw});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) {
        const QByteArray path = folder + '/' + entry.raw;
        const QFileInfo info(QFile::decodeName(path));
        if (info.isDir()) {
            if (!info.isSymLink())
                Walk(path, found);
        } else if (info.isFile()) {
            found.files.append(info.filePath());
        }
    }
}

} // namespace

CollectedFiles CollectFiles(const QStringList& inputs)
{
    CollectedFiles found;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (!info.exists()) {
            // The arguments reach us decoded, with U+FFFD where a byte was not UTF-8.
            if (input.contains(QChar::ReplacementCharacter)) {
                found.unusable.push_back({PrintableName(input), NotUtf8Reason()});
                continue;
            }
            // Shown as the companion shows names: a mistaken server address loses its password.
            throw Error(0, QCoreApplication::translate("Records", "%1 does not exist")
                               .arg(QLatin1Char('"') + QDir::toNativeSeparators(Locator(input).Shown()) + QLatin1Char('"')));
        }
        // Clean, as a file dialog gives it: "pics/" and "./pics//a.jpg" must name the same record.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir())
            Walk(QFile::encodeName(path), found);
        else
            found.files.append(path);
    }
    return found;
}

} // namespace lumidex
