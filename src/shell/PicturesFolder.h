#pragma once

#include <QString>

class QFile;

// The Pictures folder of the program's folder: one flat folder holding every picture
// file under its own name. A file in it is never overwritten, so every record that names
// a file keeps showing the picture it was saved with.
class PicturesFolder {
public:
    // A picture as kept in the folder: its name there, and whether this upload made the file.
    struct Kept {
        QString name;
        bool newFile = false;
    };

    // Why a picture could not be kept; the text is shown to the user.
    class Failure {
    public:
        explicit Failure(QString message)
            : m_message(std::move(message))
        {}
        const QString &message() const { return m_message; }

    private:
        QString m_message;
    };

    // How many names keep() tries before it gives up.
    static constexpr int MostNamesTried = 10000;

    static QString path();
    static QString filePath(const QString &name);

    // Copies the file into the folder under its own name. When a file of that name is
    // already there, one with the same content is used as it is; otherwise the copy takes
    // the first free name of the form "house1 (2).jpg". The copy is written under a
    // temporary name and gets its name only when complete, so the folder never holds a
    // partial picture. Throws Failure.
    static Kept keep(const QString &sourceFile);

    // Takes back the file that keep() has just made, when its record could not be written.
    // A file that was there before is left alone.
    static void takeBack(const Kept &kept);

    // The name tried for the `number`th time: "house1.jpg", "house1 (2).jpg", "house1 (3).jpg" ...
    static QString candidateName(const QString &name, int number);

    // The whole content of a file to keep. Throws Failure.
    static QByteArray contentOf(const QString &sourceFile);

    // True when the two files hold the same bytes.
    static bool sameContent(const QString &file, const QString &other);

private:
    // Opens a file to keep for reading. Throws Failure.
    static void openSource(QFile &input);
};
