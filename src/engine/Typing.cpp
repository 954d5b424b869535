// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Typing.h"

#include "AppState.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"
#include "speech/PronunciationRules.h"

#include <QSaveFile>

namespace {

constexpr int kGrowth = 1000;

// The buffer always holds at least `size` characters; it grows by whole runs of blanks.
void EnsureSize(TypingState& t, qsizetype size) {
    while (t.typedText.size() < size) {
        t.typedText.append(QString(kGrowth, QLatin1Char(' ')));
    }
}

// Writes `text` into the buffer from 1-based `position`, growing it when needed.
void Overwrite(TypingState& t, int position, const QString& text) {
    EnsureSize(t, position - 1 + text.size());
    t.typedText.replace(position - 1, text.size(), text);
}

QChar At(const TypingState& t, int position) {
    return position >= 1 && position <= t.typedText.size() ? t.typedText[position - 1] : QChar();
}

// The first `count` characters of the buffer, laid out as a page from where the shown page
// begins.
void ShowTyped(AppState& app, int count) {
    app.session.readingPosition = app.typing.typingPageStart;
    QString shown = app.typing.typedText.left(std::max(0, count));
    PresentPage(app, shown, app.session.readingPosition);
}

// The backup is replaced whole: written beside itself and renamed, readable by the owner only.
void WriteBackup(AppState& app) {
    TypingState& t = app.typing;
    if (t.typingBackupPath.isEmpty()) {
        t.typingBackupPath =
            app.ProgramFile(QLatin1Char('~') + QString::number(app.clock().TickCount()));
    }
    QSaveFile file(t.typingBackupPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(TypedPart(app).toUtf8());
    file.commit();
}

void Say(AppState& app, const QString& text) {
    if (!app.speech) {
        return;
    }
    app.speech->AudioReset();
    app.speech->Speak(text);
}

bool EndsSentence(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('?') || c == QLatin1Char('!');
}

// After a blank or Enter: the word just finished, and with it the sentence when the word ends
// one. `after` is 2 after a blank and 3 after Enter.
void SpeakWord(AppState& app, int after) {
    TypingState& t = app.typing;
    const int last = t.typingPosition - after;  // the word's last character
    int start = last;
    while (start >= 1 && At(t, start) != QLatin1Char(' ') && At(t, start) != QLatin1Char('\r')) {
        --start;
    }
    start = std::max(start, 1);
    const int end = t.typingPosition - 2;
    QString word = t.typedText.mid(start - 1, std::max(0, end - start + 1));
    t.lastWordStart = start;
    QString bare = word.toLower();
    while (bare.startsWith(QLatin1Char(' '))) {
        bare.remove(0, 1);
    }
    if (bare == QLatin1String("in")) {
        word = QStringLiteral("in ");
    } else if (bare.startsWith(QChar(223))) {
        word = QStringLiteral("sz");
    }
    QString spoken = word;
    if (EndsSentence(At(t, last))) {
        int s = last - after - 2;
        while (s >= 1 && !EndsSentence(At(t, s))) {
            --s;
        }
        const int from = s <= 1 ? 1 : s + 1;
        const QString sentence = t.typedText.mid(from - 1, std::max(0, end - from + 1));
        spoken = word.isEmpty() || word == sentence ? sentence : word + QLatin1Char(' ') + sentence;
    }
    spoken = ShapeSpeechText(app, spoken);
    if (app.settings.phoneticPronunciations == 1) {
        spoken = ApplyPronunciationRules(app, spoken);
    }
    Say(app, spoken);
}

}  // namespace

void PutBackDeleted(AppState& app) {
    TypingState& t = app.typing;
    if (t.typingPosition == 0) {
        t.typingPosition = 1;
        t.typedText = QString(kGrowth, QLatin1Char(' '));
    }
    Overwrite(t, t.typingPosition, t.deletedText);
    t.typingPosition += static_cast<int>(t.deletedText.size());
    EnsureSize(t, t.typingPosition + 5);
    t.deletedText.clear();
    ShowTyped(app, t.typingPosition - 1);
}

void DeletePreviousWord(AppState& app) {
    TypingState& t = app.typing;
    int i = t.typingPosition - 1;
    while (i >= 1 && At(t, i) != QLatin1Char(' ') && At(t, i) != QLatin1Char('\n')) {
        --i;
    }
    if (i < 1 || i <= t.typingPageStart) {
        return;
    }
    t.deletedText = t.typedText.mid(i - 1, t.typingPosition - i) + t.deletedText;
    t.typingPosition = i;
    ShowTyped(app, i - 1);
}

void BeginTyping(AppState& app) {
    Settings& set = app.settings;
    ReadingSession& s = app.session;
    set.mode = static_cast<int>(ReadingMode::TypeYourOwn);
    set.typingActive = true;
    set.fillWindowStep = 1;
    s.readingPosition = 0;
    TypingState& t = app.typing;
    t.typedText.clear();
    t.typingPosition = 0;
    t.typingPageStart = 0;
    t.deletedText.clear();
    t.lastWordStart = 0;
    t.typedTextSaved = false;
    app.surface().Clear();
    SetCaption(app, s.titleBase + QLatin1Char(' ') + app.uiText.Text(UiText::CaptionTyping) +
                        QStringLiteral("..."));
}

QString TypedPart(const AppState& app) {
    return app.typing.typedText.left(std::max(0, app.typing.typingPosition - 1));
}

void TypeCharacter(AppState& app, int keyAscii) {
    TypingState& t = app.typing;
    // Control characters (Esc, or the one that follows Ctrl+S) are no typing: they leave the
    // text, its saved state and the count alone.
    if (keyAscii < 32 && keyAscii != 8 && keyAscii != 13) {
        return;
    }
    t.typedTextSaved = false;
    ++t.keystrokeCount;
    if (t.keystrokeCount % 100 == 0) {
        WriteBackup(app);
    }
    if (t.typingPosition == 0) {
        t.typingPosition = 1;
        t.typedText = QString(kGrowth, QLatin1Char(' '));
    }
    if (t.typedText.size() - t.typingPosition + 1 < 6) {
        t.typedText.append(QString(kGrowth, QLatin1Char(' ')));
    }

    if (keyAscii == 13) {
        Overwrite(t, t.typingPosition, QStringLiteral("\r\n"));
        t.typingPosition += 2;
    } else if (keyAscii == 8) {
        if (t.typingPageStart < t.typingPosition - 1) {
            const int back = At(t, t.typingPosition - 1) == QLatin1Char('\n') ? 2 : 1;
            t.typingPosition = std::max(1, t.typingPosition - back);
        }
    } else {
        Overwrite(t, t.typingPosition, QString(QChar(keyAscii)));
        t.typingPosition += 1;
    }

    // Two line breaks after the caret as filler; the next characters typed overwrite them.
    Overwrite(t, t.typingPosition, QStringLiteral("\r\n\r\n"));
    ShowTyped(app, t.typingPosition + 2);

    if (!app.session.speechAvailable || app.settings.useTextToSpeech != 1 || keyAscii == 8) {
        return;
    }
    if (keyAscii == ' ') {
        SpeakWord(app, 2);
    } else if (keyAscii == 13) {
        SpeakWord(app, 3);
    } else if (keyAscii == 223) {
        Say(app, QStringLiteral("sz"));
    } else {
        Say(app, QString(QChar(keyAscii)));
    }
}
