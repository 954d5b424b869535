// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statistics/ReadingLog.h"
#include "ui/ProgramWindow.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
struct AppState;

// A chart drawn with QPainter in the palette's colours: points of each run's pace with a moving
// average, or bars of minutes per day.
class ReadingChart : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Pace, MinutesPerDay };
    ReadingChart(Kind kind, QWidget* parent = nullptr);
    // Pace: x is days before today (negative), y words per minute. Minutes: one value per day.
    void SetPaces(const QVector<PacePoint>& points, qint64 nowMs, int days);
    void SetMinutes(const QVector<double>& minutes);
    // The moving average of `window` runs ending at each run.
    static QVector<double> MovingAverage(const QVector<PacePoint>& points, int window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QVector<PacePoint> points_;
    QVector<double> average_;
    QVector<double> minutes_;
    qint64 nowMs_ = 0;
    int days_ = 90;
};

// "Statistics...": time, words, documents and pace of today, this week, this month and all
// time, the charts, and the documents read last, each opened again by a double click.
class StatisticsWindow : public ProgramWindow {
    Q_OBJECT
public:
    static constexpr int kPaceDays = 90;
    static constexpr int kMinuteDays = 30;
    static constexpr int kAverageRuns = 10;
    static constexpr int kRecentDocuments = 50;

    explicit StatisticsWindow(AppState& app, QWidget* parent = nullptr);
    QAbstractButton* OkButton() const override;

private:
    void Fill();
    void SaveCsv();
    void Forget();
    void Reopen(int row);

    AppState& app_;
    ReadingLog log_;
    QVector<DocumentLine> documents_;
    QLabel* lblToday_;
    QLabel* lblWeek_;
    QLabel* lblMonth_;
    QLabel* lblAllTime_;
    ReadingChart* picPace_;
    ReadingChart* picMinutes_;
    QTableWidget* lstRecent_;
    QPushButton* btnSaveCsv_;
    QPushButton* btnForget_;
    QPushButton* btnClose_;
};
