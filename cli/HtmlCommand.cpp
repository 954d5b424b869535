#include <QStringList>

#include <cstdio>

// `lexiglide-cli html`: converts one document as the program does.
int HtmlCommand(const QStringList& /*args*/) {
    std::fputs("lexiglide-cli: the HTML converter is not part of this version\n", stderr);
    return 2;
}
