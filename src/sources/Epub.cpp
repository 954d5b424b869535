// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/Epub.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"
#include "sources/Archives.h"
#include "sources/ArchivesZip.h"
#include "sources/HandOverText.h"
#include "sources/HtmlToText.h"

#include <QDir>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

#include <unistd.h>

namespace {

// Turns an EPUB archive into one plain text. ReadEpub opens the zip, follows container.xml to the
// package file, has ParseEpubPackage list the documents in reading order, then converts them in
// turn and joins the results. One byte budget goes by reference through the ReadMember calls, so
// the size cap holds for the sum of the members read, not for each alone. The caller's text and
// title and the session's pageTitle are set after the last step that can fail, so a failed book
// leaves them as they were.
struct ZipCloser {
    void operator()(zip_t* archive) const { LoadZip()->discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { LoadZip()->fclose(file); }
};

enum class MemberRead { Read, Missing, TooLarge };

// Reads one member whole, counting its bytes against what the book may still unpack.
MemberRead ReadMember(zip_t* archive, const QString& name, qint64& budget, QByteArray& bytes) {
    const zip_int64_t index = LoadZip()->name_locate(archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        return MemberRead::Missing;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> in(
        LoadZip()->fopen_index(archive, zip_uint64_t(index), 0));
    if (!in) {
        return MemberRead::Missing;
    }
    bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const zip_int64_t n = LoadZip()->fread(in.get(), buffer, sizeof buffer);
        // A read that breaks off counts as Missing, and bytes may then hold part of the member, so
        // the result must be checked before they are used.
        if (n < 0) {
            return MemberRead::Missing;
        }
        if (n == 0) {
            return MemberRead::Read;
        }
        // Checked before the append, so the budget never goes negative. With 100000 left, a chunk
        // of 65536 leaves 34464, and a following chunk of 40000 is refused. A member that uses up
        // the budget exactly still passes.
        if (n > budget) {
            return MemberRead::TooLarge;
        }
        budget -= n;
        bytes.append(buffer, qsizetype(n));
    }
}

bool IsDocumentType(QStringView mediaType) {
    return mediaType == u"application/xhtml+xml" || mediaType == u"text/html";
}

// Ends of lines and blanks at either end of a converted document.
QStringView Trimmed(const QString& text) {
    // The kept range is a up to, not including, b; a text of blanks alone ends with a == b. The
    // returned view points into text, which must outlive it.
    qsizetype a = 0;
    qsizetype b = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    while (a < b && blank(text[a])) {
        ++a;
    }
    while (b > a && blank(text[b - 1])) {
        --b;
    }
    return QStringView(text).mid(a, b - a);
}

}  // namespace

QString EpubPackagePath(const QByteArray& containerXml) {
    QXmlStreamReader xml(containerXml);
    // The first rootfile with a non-empty path wins; XML that breaks before one gives an empty
    // result.
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile") {
            const QString path = xml.attributes().value(QLatin1String("full-path")).toString();
            if (!path.isEmpty()) {
                return path;
            }
        }
    }
    return {};
}

EpubPackage ParseEpubPackage(const QByteArray& packageXml, const QString& packagePath) {
    EpubPackage package;
    const qsizetype slash = packagePath.lastIndexOf(u'/');
    // The slash stays, so an href can simply be appended: "OEBPS/book.opf" gives "OEBPS/", and a
    // package file at the root gives an empty folder.
    const QString folder = slash >= 0 ? packagePath.left(slash + 1) : QString();
    struct Item {
        QString href;
        QString mediaType;
    };
    // The manifest is looked up by id and has no order of its own; reading order comes from the
    // spine list. For a repeated id the last item counts.
    QHash<QString, Item> manifest;
    QStringList spine;
    bool inTitle = false;
    QXmlStreamReader xml(packageXml);
    // A syntax error ends the loop, but what was gathered up to there is still used.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            // Once a title has text, later title elements are ignored, so several titles do not
            // run together.
            if (name == u"title" && package.title.isEmpty()) {
                inTitle = true;
            } else if (name == u"item") {
                manifest.insert(a.value(QLatin1String("id")).toString(),
                                {a.value(QLatin1String("href")).toString(),
                                 a.value(QLatin1String("media-type")).toString()});
            } else if (name == u"itemref") {
                spine.append(a.value(QLatin1String("idref")).toString());
            }
        } else if (xml.isCharacters() && inTitle) {
            package.title += xml.text();
        } else if (xml.isEndElement() && xml.name() == u"title") {
            inTitle = false;
        }
    }
    package.title = package.title.simplified();
    for (const QString& id : spine) {
        const auto item = manifest.constFind(id);
        if (item == manifest.constEnd() || !IsDocumentType(item->mediaType)) {
            continue;
        }
        QString href = item->href;
        // The fragment is cut before decoding, so an escaped # in a file name survives:
        // "a%23b.html#c" becomes "a%23b.html", then "a#b.html".
        const qsizetype hash = href.indexOf(u'#');
        if (hash >= 0) {
            href.truncate(hash);
        }
        href = QUrl::fromPercentEncoding(href.toUtf8());
        if (href.isEmpty()) {
            continue;
        }
        // Archive names hold no relative steps, so they are resolved here: "OEBPS/" with
        // "../Text/a.html" gives "Text/a.html". A result that still climbs above the archive's
        // root is dropped.
        const QString member = QDir::cleanPath(href.startsWith(u'/') ? href.mid(1) : folder + href);
        if (!member.startsWith(QLatin1String("../")) && member != QLatin1String("..")) {
            package.documents.append(member);
        }
    }
    return package;
}

EpubResult ReadEpub(AppState& app, const QString& path, QString& text, QString& title) {
    if (LoadZip() == nullptr) {
        return EpubResult::Unavailable;
    }
    // Opened here, without waiting and only as a regular file, and handed to the library open:
    // a FIFO or a device, also one swapped in under the name, never reaches it.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return EpubResult::Damaged;
    }
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(LoadZip()->fdopen(fd, 0, &error));
    // On success the archive owns the descriptor and closes it when discarded; on failure it is
    // still ours to close.
    if (!archive) {
        ::close(fd);
        return EpubResult::Damaged;
    }
    qint64 budget = app.sources.maxLoadBytes;
    QByteArray bytes;
    MemberRead read =
        ReadMember(archive.get(), QStringLiteral("META-INF/container.xml"), budget, bytes);
    if (read != MemberRead::Read) {
        return read == MemberRead::TooLarge ? EpubResult::TooLarge : EpubResult::Damaged;
    }
    const QString packagePath = EpubPackagePath(bytes);
    if (packagePath.isEmpty()) {
        return EpubResult::Damaged;
    }
    read = ReadMember(archive.get(), packagePath, budget, bytes);
    if (read != MemberRead::Read) {
        return read == MemberRead::TooLarge ? EpubResult::TooLarge : EpubResult::Damaged;
    }
    const EpubPackage package = ParseEpubPackage(bytes, packagePath);
    if (package.documents.isEmpty()) {
        return EpubResult::Damaged;
    }

    ReadingSession& s = app.session;
    // A book is read as it is: its links get no numbers, its frames are not fetched and the
    // titles of its pages are not read (the book's own title is its caption).
    IncomingText book;
    // The File kind also makes HtmlOptionsFor clear the session's htmlFromClipboard.
    book.kind = TextKind::File;
    book.hideLinks = true;
    book.fetchFrames = false;
    QString joined;
    for (const QString& member : package.documents) {
        read = ReadMember(archive.get(), member, budget, bytes);
        if (read == MemberRead::TooLarge) {
            return EpubResult::TooLarge;
        }
        // One unreadable page is skipped, whereas the container and package files are required.
        if (read == MemberRead::Missing) {
            continue;
        }
        HtmlOptions options = HtmlOptionsFor(app, book);
        options.readTitle = false;
        const QString converted = HtmlToText(app, DecodeFileBytes(bytes), options);
        // The view borrows from converted, so it is used up within this pass.
        const QStringView piece = Trimmed(converted);
        if (piece.isEmpty()) {
            continue;
        }
        // Pieces are trimmed and empty ones skipped, so exactly one blank line separates two
        // documents.
        if (!joined.isEmpty()) {
            joined += QStringLiteral("\n\n");
        }
        joined += piece;
    }
    // A book whose pages are all missing or empty has nothing to read.
    if (joined.isEmpty()) {
        return EpubResult::Damaged;
    }
    title = package.title.isEmpty() ? NamePart(path) : package.title;
    s.pageTitle = title;
    text = joined;
    return EpubResult::Read;
}
