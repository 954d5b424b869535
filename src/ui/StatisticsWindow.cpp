// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatisticsWindow.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "settings/CommonDialogs.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDayMs = 86400000;

QString Minutes(qint64 ms) {
    const qint64 minutes = (ms + 30000) / 60000;
    return minutes >= 60 ? QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60)
                         : QStringLiteral("%1 min").arg(minutes);
}

QString SummaryText(const QString& period, const ReadingSummary& s) {
    return QStringLiteral("%1: %2, %3 words, %4 documents, %5 wpm")
        .arg(period, Minutes(s.durationMs), QString::number(s.words), QString::number(s.documents),
             QString::number(s.Pace()));
}

// A round step for an axis from 0 to `top` with about five marks.
double NiceStep(double top) {
    const double raw = std::max(top, 1.0) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= f * power) {
            return f * power;
        }
    }
    return 10 * power;
}

}  // namespace

ReadingChart::ReadingChart(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setMinimumSize(360, 180);
}

QVector<double> ReadingChart::MovingAverage(const QVector<PacePoint>& points, int window) {
    QVector<double> average;
    average.reserve(points.size());
    double sum = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        sum += points[i].wordsPerMinute;
        if (i >= window) {
            sum -= points[i - window].wordsPerMinute;
        }
        average.append(sum / double(std::min<qsizetype>(i + 1, window)));
    }
    return average;
}

void ReadingChart::SetPaces(const QVector<PacePoint>& points, qint64 nowMs, int days) {
    points_ = points;
    average_ = MovingAverage(points, StatisticsWindow::kAverageRuns);
    nowMs_ = nowMs;
    days_ = days;
    const int last = average_.isEmpty() ? 0 : int(std::lround(average_.back()));
    setProperty("figures", QStringList{QStringLiteral("runs %1").arg(points.size()),
                                       QStringLiteral("average %1 wpm").arg(last)});
    update();
}

void ReadingChart::SetMinutes(const QVector<double>& minutes) {
    minutes_ = minutes;
    QStringList figures;
    for (const double m : minutes) {
        figures.append(QString::number(m, 'f', 1));
    }
    setProperty("figures", figures);
    update();
}

void ReadingChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const QColor ink = pal.color(QPalette::Text);
    const QColor accent = pal.color(QPalette::Highlight);
    const QFontMetrics fm(font());
    const bool pace = kind_ == Kind::Pace;

    double top = 0;
    if (pace) {
        for (const PacePoint& point : points_) {
            top = std::max(top, double(point.wordsPerMinute));
        }
    } else {
        for (const double m : minutes_) {
            top = std::max(top, m);
        }
    }
    const double step = NiceStep(top);
    top = std::max(step, std::ceil(top / step) * step);
    const int left = fm.horizontalAdvance(QString::number(int(top))) + fm.height() + 10;
    const QRect plot(left, fm.height() + 6, width() - left - 10, height() - 3 * fm.height() - 14);
    if (plot.width() < 10 || plot.height() < 10) {
        return;
    }
    // The title above, the axes' names beside and below.
    p.setPen(ink);
    p.drawText(QRect(0, 0, width(), fm.height() + 4), Qt::AlignCenter,
               pace ? QStringLiteral("Words per minute of each run, last %1 days").arg(days_)
                    : QStringLiteral("Minutes read per day, last %1 days").arg(minutes_.size()));
    p.drawText(QRect(0, height() - fm.height() - 2, width(), fm.height()), Qt::AlignCenter,
               QStringLiteral("days ago"));
    p.save();
    p.translate(fm.height() / 2 + 2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, -fm.height() / 2, plot.height(), fm.height()),
               Qt::AlignCenter, pace ? QStringLiteral("wpm") : QStringLiteral("minutes"));
    p.restore();

    auto yOf = [&](double v) { return plot.bottom() - v / top * plot.height(); };
    QColor grid = ink;
    grid.setAlpha(60);
    for (double v = 0; v <= top + step / 2; v += step) {
        const int y = int(std::lround(yOf(v)));
        p.setPen(grid);
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(ink);
        p.drawText(QRect(0, y - fm.height() / 2, left - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(int(v)));
    }
    const int days = pace ? days_ : int(minutes_.size());
    auto xOfDay = [&](double daysAgo) {
        return plot.right() - daysAgo / std::max(days, 1) * plot.width();
    };
    for (int d = 0; d <= days; d += pace ? 15 : 5) {
        const int x = int(std::lround(xOfDay(d)));
        p.setPen(ink);
        p.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
        p.drawText(QRect(x - 20, plot.bottom() + 4, 40, fm.height()), Qt::AlignCenter,
                   QString::number(d));
    }
    p.setPen(ink);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    if (pace) {
        QColor dot = accent;
        dot.setAlpha(150);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        QPainterPath line;
        for (qsizetype i = 0; i < points_.size(); ++i) {
            const QPointF at(xOfDay(double(nowMs_ - points_[i].at) / kDayMs),
                             yOf(points_[i].wordsPerMinute));
            p.drawEllipse(at, 2.5, 2.5);
            const QPointF mean(at.x(), yOf(average_[i]));
            if (i == 0) {
                line.moveTo(mean);
            } else {
                line.lineTo(mean);
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        p.drawPath(line);
    } else {
        const double slot = double(plot.width()) / std::max<qsizetype>(minutes_.size(), 1);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        for (qsizetype i = 0; i < minutes_.size(); ++i) {
            const double x = plot.left() + i * slot;
            const double y = yOf(minutes_[i]);
            p.drawRect(QRectF(x + slot * 0.15, y, slot * 0.7, plot.bottom() - y));
        }
    }
}

StatisticsWindow::StatisticsWindow(AppState& app, QWidget* parent)
    : ProgramWindow(parent),
      app_(app),
      log_(app.UserFile(QStringLiteral("Lexiglide-reading.sqlite"))) {
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    lblToday_ = label("lblToday");
    lblWeek_ = label("lblWeek");
    lblMonth_ = label("lblMonth");
    lblAllTime_ = label("lblAllTime");
    picPace_ = new ReadingChart(ReadingChart::Kind::Pace, this);
    picPace_->setObjectName(QStringLiteral("picPace"));
    picMinutes_ = new ReadingChart(ReadingChart::Kind::MinutesPerDay, this);
    picMinutes_->setObjectName(QStringLiteral("picMinutes"));
    lstRecent_ = new QTableWidget(0, 4, this);
    lstRecent_->setObjectName(QStringLiteral("lstRecent"));
    lstRecent_->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Last read"),
                                           QStringLiteral("Words"), QStringLiteral("Mean pace")});
    lstRecent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstRecent_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstRecent_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRecent_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstRecent_->verticalHeader()->hide();
    btnSaveCsv_ = button("btnSaveCsv", "Save as CSV...");
    btnForget_ = button("btnForget", "Forget history");
    btnClose_ = button("btnOK", "OK");
    btnClose_->setDefault(true);

    auto* figures = new QVBoxLayout;
    for (QLabel* l : {lblToday_, lblWeek_, lblMonth_, lblAllTime_}) {
        figures->addWidget(l);
    }
    auto* charts = new QHBoxLayout;
    charts->addWidget(picPace_);
    charts->addWidget(picMinutes_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSaveCsv_);
    buttons->addWidget(btnForget_);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(figures);
    all->addLayout(charts, 3);
    all->addWidget(lstRecent_, 2);
    all->addLayout(buttons);
    resize(820, 620);

    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSaveCsv_, &QPushButton::clicked, this, [this] { SaveCsv(); });
    connect(btnForget_, &QPushButton::clicked, this, [this] { Forget(); });
    connect(lstRecent_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Reopen(row); });
    Fill();
}

QAbstractButton* StatisticsWindow::OkButton() const {
    return btnClose_;
}

void StatisticsWindow::Fill() {
    (void)log_.OpenForReading();
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const QDate today = now.date();
    const int firstDay = int(QLocale().firstDayOfWeek());
    const QDate weekStart = today.addDays(-((today.dayOfWeek() - firstDay + 7) % 7));
    const QDate monthStart(today.year(), today.month(), 1);
    const qint64 end = std::numeric_limits<qint64>::max();
    lblToday_->setText(SummaryText(QStringLiteral("Today"),
                                   log_.Summary(today.startOfDay().toMSecsSinceEpoch(), end)));
    lblWeek_->setText(SummaryText(QStringLiteral("This week"),
                                  log_.Summary(weekStart.startOfDay().toMSecsSinceEpoch(), end)));
    lblMonth_->setText(SummaryText(QStringLiteral("This month"),
                                   log_.Summary(monthStart.startOfDay().toMSecsSinceEpoch(), end)));
    lblAllTime_->setText(SummaryText(QStringLiteral("All time"),
                                     log_.Summary(std::numeric_limits<qint64>::min(), end)));
    picPace_->SetPaces(log_.Paces(nowMs - kPaceDays * kDayMs), nowMs, kPaceDays);
    picMinutes_->SetMinutes(log_.MinutesPerDay(nowMs, kMinuteDays));
    documents_ = log_.RecentDocuments(kRecentDocuments);
    lstRecent_->setRowCount(int(documents_.size()));
    for (int row = 0; row < documents_.size(); ++row) {
        const DocumentLine& d = documents_[row];
        const QStringList cells = {
            d.title,
            QDateTime::fromMSecsSinceEpoch(d.lastRead).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
            QString::number(d.words), QStringLiteral("%1 wpm").arg(d.Pace())};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 0) {
                item->setToolTip(d.document);
            }
            lstRecent_->setItem(row, column, item);
        }
    }
    btnForget_->setEnabled(!documents_.isEmpty());
    btnSaveCsv_->setEnabled(!documents_.isEmpty());
}

void StatisticsWindow::SaveCsv() {
    const QString path = AskSaveFileName(
        app_, {{QStringLiteral("CSV files"), QStringLiteral("*.csv")}}, QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    const Outcome saved = WriteWholeFile(path, RunsAsCsv(log_.AllRuns()), true);
    if (!saved) {
        app_.dialogs().MessageBox(QStringLiteral("The reading log could not be saved to %1: %2.")
                                      .arg(path, saved.Reason()));
    }
}

void StatisticsWindow::Forget() {
    if (!app_.dialogs().Question(
            QStringLiteral("Forget every recorded run and document? This cannot be undone."),
            QStringLiteral("Forget history"))) {
        return;
    }
    if (const Outcome forgotten = log_.Forget(); !forgotten) {
        app_.dialogs().MessageBox(
            QStringLiteral("The reading log could not be emptied: %1.").arg(forgotten.Reason()));
    }
    Fill();
}

void StatisticsWindow::Reopen(int row) {
    if (row < 0 || row >= documents_.size()) {
        return;
    }
    const QString& key = documents_[row].document;
    // Clipboard and typed texts are not kept, so there is nothing to open again.
    if (key == QLatin1String("clipboard") || key == QLatin1String("typed")) {
        return;
    }
    app_.sources.reopenDocument = key;
    accept();
}
