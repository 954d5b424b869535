// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/Pdf.h"

#include "AppState.h"
#include "sources/Archives.h"
#include "sources/Pgp.h"

namespace {

// "exam-" at a line end and "ple" at the next line's start were one word.
bool JoinsHyphenated(const QString& line, QStringView next) {
    if (line.size() < 2 || next.isEmpty()) {
        return false;
    }
    const QChar last = line.back();
    return (last == u'-' || last == QChar(0x00AD) || last == QChar(0x2010)) &&
           line[line.size() - 2].isLetter() && next.front().isLower();
}

// Typesetting ligatures (ﬁ, ﬀ, ...) become their letters again, so that words read, search and
// speak as words.
QString WithoutLigatures(const QString& line) {
    QString plain;
    plain.reserve(line.size());
    for (const QChar c : line) {
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) {
            plain += QString(c).normalized(QString::NormalizationForm_KC);
        } else {
            plain += c;
        }
    }
    return plain;
}

}  // namespace

QString JoinPdfPages(const QStringList& pages) {
    QString text;
    for (const QString& page : pages) {
        QStringList lines = page.split(u'\n');
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
            lines.removeLast();
        }
        if (lines.isEmpty()) {
            continue;
        }
        if (!text.isEmpty()) {
            // A word hyphenated across the page break is one word too.
            const qsizetype lineStart = text.lastIndexOf(u'\n') + 1;
            if (JoinsHyphenated(text.mid(lineStart), QStringView(lines.front()))) {
                text.chop(1);
            } else {
                text += QStringLiteral("\n\n");
            }
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = WithoutLigatures(lines[i]);
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
            if (i + 1 < lines.size() && JoinsHyphenated(line, QStringView(lines[i + 1]))) {
                line.chop(1);
                text += line;
                continue;
            }
            text += line;
            if (i + 1 < lines.size()) {
                text += u'\n';
            }
        }
    }
    return text;
}

PdfResult ReadPdfFile(AppState& app, const QString& path, QString& text, QString& title) {
    DocumentReader* reader = app.platform.documents;
    if (reader == nullptr) {
        return PdfResult::Failed;
    }
    QStringList pages;
    // A QString character is two bytes; the cap is in bytes.
    const qint64 maxCharacters = app.sources.maxLoadBytes / 2;
    DocumentReader::Result read = reader->ReadPdf(path, {}, maxCharacters, pages, title);
    if (read == DocumentReader::Result::NeedsPassword) {
        SourceState& src = app.sources;
        src.documentPassword = true;
        AskPassPhrase(app, PassPhraseName(path));
        src.documentPassword = false;
        if (src.passPhrase.isEmpty()) {
            return PdfResult::Cancelled;
        }
        QByteArray password = src.passPhrase.toUtf8();
        WipeSecret(src.passPhrase);
        read = reader->ReadPdf(path, password, maxCharacters, pages, title);
        WipeSecret(password);
        if (read == DocumentReader::Result::NeedsPassword) {
            return PdfResult::WrongPassword;
        }
    }
    switch (read) {
        case DocumentReader::Result::Read: break;
        case DocumentReader::Result::NeedsPassword: return PdfResult::WrongPassword;
        case DocumentReader::Result::TooLarge: return PdfResult::TooLarge;
        case DocumentReader::Result::Damaged: return PdfResult::Failed;
        case DocumentReader::Result::Unavailable: return PdfResult::Unavailable;
    }
    text = JoinPdfPages(pages);
    // No text at all (pages that are pictures only, or no pages): nothing to read.
    if (text.trimmed().isEmpty()) {
        return PdfResult::NoText;
    }
    if (title.isEmpty()) {
        title = NamePart(path);
    }
    return PdfResult::Read;
}
