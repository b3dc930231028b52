// A plain libpq connection for the benchmarks: the bare peer the server store is measured against,
// and the administrator that fills and tunes the server. Any failure ends the benchmark, since a
// figure taken after one would mean nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace lumidex::bench {

struct PgResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultClear>;

class BareConnection {
public:
    explicit BareConnection(const QString& uri) : m_connection(PQconnectdb(uri.toUtf8().constData()))
    {
        if (PQstatus(m_connection.get()) != CONNECTION_OK)
            qFatal("cannot connect: %s", PQerrorMessage(m_connection.get()));
    }
    // Results in binary by default, as a client that keeps numbers would ask for them.
    PgResult Exec(const QByteArray& sql, const std::vector<QByteArray>& texts = {}, bool binary = true)
    {
        std::vector<const char*> values;
        for (const QByteArray& text : texts)
            values.push_back(text.constData());
        PgResult result(PQexecParams(m_connection.get(), sql.constData(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, binary ? 1 : 0));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_COPY_IN)
            qFatal("%s: %s", sql.constData(), PQerrorMessage(m_connection.get()));
        return result;
    }
    void CopyData(const QByteArray& data)
    {
        if (PQputCopyData(m_connection.get(), data.constData(), static_cast<int>(data.size())) != 1)
            qFatal("copy: %s", PQerrorMessage(m_connection.get()));
    }
    void CopyEnd()
    {
        PQputCopyEnd(m_connection.get(), nullptr);
        const PgResult done(PQgetResult(m_connection.get()));
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
            qFatal("copy: %s", PQerrorMessage(m_connection.get()));
    }
    // One COPY ... FROM STDIN of data in the text format.
    void Copy(const QByteArray& sql, const QByteArray& data)
    {
        Exec(sql, {}, false);
        CopyData(data);
        CopyEnd();
    }

private:
    struct Finish {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };
    std::unique_ptr<PGconn, Finish> m_connection;
};

// A binary integer column of any width.
inline qint64 Number(const PgResult& result, int row, int column)
{
    const char* value = PQgetvalue(result.get(), row, column);
    switch (PQgetlength(result.get(), row, column)) {
    case 2:
        return qFromBigEndian<qint16>(value);
    case 4:
        return qFromBigEndian<qint32>(value);
    default:
        return qFromBigEndian<qint64>(value);
    }
}

} // namespace lumidex::bench
