#pragma once

#include <QByteArray>
#include <QString>

struct AppState;
struct DownloadState;

// Fetches the document at a web address and returns its text; empty when nothing was loaded.
// A fragment ("#name") is cut from the caller's address too.
QString Download(AppState& app, QString& address);

// Sets siteRoot and pageFolder, which resolve the relative links of a page, from its address.
void SetPageAddress(DownloadState& web, const QString& address);

// Decodes a downloaded document: by the charset its Content-Type declares, else by the one the
// page declares in a meta tag, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeDownload(const QByteArray& bytes, const QByteArray& contentType);
