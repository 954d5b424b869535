#pragma once

#include <QString>

struct AppState;

// Turns an HTML document into the text the presentations read, numbering links and images in
// the program's LinkTable and setting the page title.
QString HtmlToText(AppState& app, const QString& html);
