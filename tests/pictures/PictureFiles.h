#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

// Small picture files for the picture tests.
namespace picturefiles {

// A picture of one colour; `format` follows the name's suffix unless given.
inline QString write(const QString &path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, nullptr, 100))
        qFatal("cannot write the test picture %s", qPrintable(path));
    return path;
}

// A picture whose four corners carry four colours in 20 x 20 blocks on a blue ground.
inline QString writeCorners(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, 20, 20, Qt::red);
    painter.fillRect(w - 20, 0, 20, 20, Qt::green);
    painter.fillRect(0, h - 20, 20, 20, Qt::yellow);
    painter.fillRect(w - 20, h - 20, 20, 20, Qt::magenta);
    painter.end();
    if (!image.save(path))
        qFatal("cannot write the test picture %s", qPrintable(path));
    return path;
}

inline QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every entry of a folder, hidden ones included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether two colours are alike within what JPEG compression changes.
inline bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace picturefiles
