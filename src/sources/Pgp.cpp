// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/Pgp.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"
#include "engine/ReadingRun.h"
#include "sources/Archives.h"
#include "sources/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

enum class GpgResult { Decrypted, Failed, Stopped, TooLarge };

// Runs gpg with the pass phrase and the message after it on its standard input and collects the
// decrypted text from its standard output, within the size cap. Window events run between the
// polls; Esc or closing the window ends gpg.
GpgResult RunGpg(AppState& app, QByteArray& input, QByteArray& output) {
    QProcess gpg;
    gpg.setProgram(app.sources.pgpProgram);
    gpg.setArguments(GpgDecryptArguments());
    gpg.setProcessChannelMode(QProcess::SeparateChannels);
    app.session.escapeRequested = false;
    if (!StartChildProcess(gpg)) {
        WipeSecret(input);
        return GpgResult::Failed;
    }
    gpg.write(input);
    WipeSecret(input);
    gpg.closeWriteChannel();

    const qint64 cap = app.sources.maxLoadBytes;
    GpgResult result = GpgResult::Decrypted;
    QByteArray status;
    const auto collect = [&] {
        QByteArray piece = gpg.readAllStandardOutput();
        if (output.size() + piece.size() > cap) {
            result = GpgResult::TooLarge;
        } else {
            output += piece;
        }
        WipeSecret(piece);
        // Only the status lines matter; the rest of gpg's talk is dropped as it comes.
        status += gpg.readAllStandardError();
        if (status.size() > (1 << 20)) {
            status = status.right(1 << 16);
        }
    };
    while (!gpg.waitForFinished(50)) {
        if (gpg.state() == QProcess::NotRunning) {
            break;
        }
        collect();
        app.pump().ProcessEvents();
        if (result == GpgResult::TooLarge) {
            break;
        }
        if (app.session.escapeRequested || app.mainWindowClosed) {
            result = GpgResult::Stopped;
            break;
        }
    }
    if (result != GpgResult::Decrypted) {
        gpg.kill();
        gpg.waitForFinished();
    } else {
        collect();
    }
    const bool succeeded =
        result == GpgResult::Decrypted && gpg.exitStatus() == QProcess::NormalExit &&
        (gpg.exitCode() == 0 ||
         // A good decryption with a signature gpg cannot check still ends with code 2.
         (status.contains("[GNUPG:] DECRYPTION_OKAY") &&
          !status.contains("[GNUPG:] DECRYPTION_FAILED")));
    if (!succeeded) {
        WipeSecret(output);
        output.clear();
        return result == GpgResult::Decrypted ? GpgResult::Failed : result;
    }
    return GpgResult::Decrypted;
}

// Asks for the pass phrase for `name` and decrypts the bytes of `message`.
GpgResult Decrypt(AppState& app, const QString& name, const QByteArray& message,
                  QByteArray& output) {
    SourceState& src = app.sources;
    AskPassPhrase(app, name);
    if (src.passPhrase.isEmpty()) {
        return GpgResult::Stopped;
    }
    // One buffer, sized at once: a growing one would leave a freed copy of the pass phrase behind.
    QByteArray phrase = src.passPhrase.toUtf8();
    WipeSecret(src.passPhrase);
    QByteArray input;
    input.reserve(phrase.size() + 1 + message.size());
    input += phrase;
    WipeSecret(phrase);
    input += '\n';
    input += message;
    app.surface().SetBusyPointer(true);
    const GpgResult result = RunGpg(app, input, output);
    app.surface().SetBusyPointer(false);
    switch (result) {
        case GpgResult::Failed:
            app.dialogs().MessageBox(QString::fromLatin1(kDecryptionFailed));
            break;
        case GpgResult::TooLarge:
            app.dialogs().MessageBox(QStringLiteral("The decrypted text is too large") +
                                     SizeCapNote(app));
            break;
        case GpgResult::Decrypted:
        case GpgResult::Stopped: break;
    }
    return result;
}

}  // namespace

void AskPassPhrase(AppState& app, const QString& forWhat) {
    SourceState& src = app.sources;
    WipeSecret(src.passPhrase);
    src.passPhraseFor = forWhat;
    app.windows().ShowModal(app, QStringLiteral("frmPassword"));
    src.passPhraseFor.clear();
}

QString PassPhraseName(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.isEmpty() ? path : name;
}

QStringList GpgDecryptArguments() {
    return {QStringLiteral("--batch"),
            QStringLiteral("--no-tty"),
            QStringLiteral("--no-symkey-cache"),
            QStringLiteral("--pinentry-mode"),
            QStringLiteral("loopback"),
            QStringLiteral("--passphrase-fd"),
            QStringLiteral("0"),
            QStringLiteral("--status-fd"),
            QStringLiteral("2"),
            QStringLiteral("--output"),
            QStringLiteral("-"),
            QStringLiteral("--decrypt")};
}

void WipeSecret(QString& secret) {
    if (!secret.isEmpty() && !secret.isDetached()) {
        secret.clear();  // a shared copy is not ours to overwrite
        return;
    }
    secret.fill(QChar(0));
    secret.clear();
}

void WipeSecret(QByteArray& secret) {
    if (!secret.isEmpty() && secret.isDetached()) {
        secret.fill('\0');
    }
    secret.clear();
}

namespace {
// Where the header begins within the first 50 characters, or -1.
qsizetype PgpHeaderAt(const QString& text) {
    const QString header = QString::fromLatin1(kPgpHeader);
    const qsizetype last = std::min<qsizetype>(50, text.size());
    for (qsizetype i = 0; i < last; ++i) {
        if (text[i] == QLatin1Char('-') && QStringView(text).mid(i).startsWith(header)) {
            return i;
        }
    }
    return -1;
}
}  // namespace

bool StartsWithPgpMessage(const QString& text) {
    return PgpHeaderAt(text) >= 0;
}

void DecryptFile(AppState& app) {
    SourceState& src = app.sources;
    DiscardDecrypted(app);
    // Read here and handed to gpg on its standard input, so that gpg never opens a name: a FIFO
    // or a device put under it, also after the name was chosen, cannot hold the decryption. A
    // name that is no regular file, or a file past the cap, is left to the plain reader, which
    // says why it is not shown.
    FileBytes file = ReadRegularFile(app.session.currentFilePath, src.maxLoadBytes);
    if (file.status != FileReadStatus::Read) {
        return;
    }
    QByteArray output;
    const QString name =
        src.messageName.isEmpty() ? PassPhraseName(app.session.currentFilePath) : src.messageName;
    if (Decrypt(app, name, file.bytes, output) != GpgResult::Decrypted) {
        return;
    }
    src.decryptedBytes = output;
    src.pgpTempActive = true;
    src.sourcePath = app.session.currentFilePath;
}

void DecryptTextIfPgp(AppState& app, IncomingText& in) {
    ReadingSession& s = app.session;
    const qsizetype header = PgpHeaderAt(in.text);
    if (header < 0) {
        return;
    }
    // The message goes to gpg through its standard input: no copy of it is written out. It
    // starts at its header, as gpg does not find a header that is not at the start of a line.
    const QByteArray message =
        QStringView(in.text).mid(header).toUtf8() + QByteArrayLiteral("\r\n");
    // A text in no file of its own is named by where it came from, else by its file or address.
    QString name = app.sources.messageName;
    if (name.isEmpty() && in.kind == TextKind::Clipboard) {
        name = app.uiText.Extension(UiText::PasswordForClipboardText);
    } else if (name.isEmpty() && in.kind == TextKind::Dropped) {
        name = app.uiText.Extension(UiText::PasswordForDroppedText);
    } else if (name.isEmpty() && s.textHasFile) {
        name = PassPhraseName(in.filePath);
    }
    // While the pass phrase is asked, the window already names the text.
    SetCaption(app, in.caption);
    QByteArray output;
    if (Decrypt(app, name, message, output) != GpgResult::Decrypted) {
        return;
    }
    in.caption = s.titleBase + QStringLiteral("... Decrypted");
    SetCaption(app, in.caption);
    in.text = DecodeFileBytes(output);
    WipeSecret(output);
}

void DiscardDecrypted(AppState& app) {
    WipeSecret(app.sources.decryptedBytes);
    app.sources.pgpTempActive = false;
}

void WipeAndDelete(const QString& path) {
    const qint64 length = QFileInfo(path).size();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QByteArray(length + 100, '?') + QByteArrayLiteral("\r\n"));
        file.flush();
        file.close();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path);
}
