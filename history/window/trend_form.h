#pragma once

#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "history/data_log_recording.h"
#include "history/trend_plot.h"

class QBoxLayout;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace korva {

// Plots of the charging system over time: voltage, currents, charge and field, temperatures. Series can
// be hidden from the legend, the time range zoomed with the wheel or the range buttons and panned with
// the scroll bar; the cursor shows every value at the time under the mouse. While the range ends at the
// latest point it follows the live history.
class TTrendForm : public QWidget {
  Q_OBJECT

 public:
  // `epochAtZero`: the wall-clock milliseconds at the history's time zero, for the time axis.
  TTrendForm(const TrendHistory& history, qint64 epochAtZero, QWidget* parent = nullptr);
  // A window of its own for a history read from a data log, titled with the file.
  TTrendForm(std::unique_ptr<const TrendHistory> history, qint64 epochAtZero, const QString& source,
             QWidget* parent = nullptr);
  ~TTrendForm() override;

  // Reads a data log on a thread of its own, with a progress dialog that can cancel it, and opens its
  // trends in a new window; tells the user when the file cannot be shown.
  void OpenLog(const QString& path);

  void SetUnit(TemperatureUnit unit);
  // Shows the last `span` of the history and follows it.
  void ShowLast(std::chrono::milliseconds span);
  void RefreshTimerTimer();

  TrendView View() const { return view_; }
  // The lines drawn for a quantity, as the chart holds them.
  std::vector<const QLineSeries*> LinesOf(TrendQuantity quantity) const;
  QString CursorText() const;
  void ShowCursorAt(std::chrono::milliseconds time);

  // The plots as they stand, as PNG or SVG by the file's suffix; the visible range's points as CSV.
  // False, with the reason in ErrorText(), when the file could not be written.
  bool SavePicture(const QString& path);
  bool SaveData(const QString& path);
  QString ErrorText() const { return errorText_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Plot {
    QChart* Chart = nullptr;
    QChartView* View = nullptr;
    QDateTimeAxis* TimeAxis = nullptr;
    QValueAxis* ValueAxis = nullptr;
  };
  void CreatePlots();
  void CreateToolBar(QBoxLayout* layout);
  void RenderPlots(QPainter& painter, const QSize& size);
  bool Written(bool ok, const QString& path, const QString& reason);
  void SaveWithDialog(const QString& filter, bool picture);
  void ShowLog(const QString& path, const DataLogContents& contents,
               std::unique_ptr<const TrendHistory> history, qint64 epochAtZero);
  Plot& PlotOf(TrendQuantity quantity);
  void Redraw();
  void DrawQuantity(TrendQuantity quantity);
  void ToggleQuantity(TrendQuantity quantity);
  void Zoom(double factor, std::chrono::milliseconds around);
  void UpdateScrollBar();
  std::chrono::milliseconds Latest() const;
  std::chrono::milliseconds TimeAt(const QPoint& position, const Plot& plot) const;

  std::unique_ptr<const TrendHistory> own_;
  const TrendHistory& history_;
  qint64 epochAtZero_;
  TrendView view_;
  bool following_ = true;
  std::optional<std::chrono::milliseconds> cursor_;
  std::array<Plot, 4> plots_;
  std::array<std::vector<QLineSeries*>, kTrendQuantityCount> lines_;
  std::set<TrendQuantity> hidden_;
  QScrollBar* TimeScrollBar;
  QLabel* CursorLabel;
  QTimer RefreshTimer;
  QString errorText_;
  // Last, so that it is stopped and joined before anything it reports to goes.
  std::jthread loader_;
};

}  // namespace korva
