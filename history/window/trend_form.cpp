/*
 * A window of four stacked charts over a TrendHistory that it only reads: either the live history
 * or one it owns after a data log has been read. Every change of view_ ends in Redraw. Range
 * buttons, wheel zoom, the scroll bar and the timer all make such changes. Redraw rebuilds each
 * quantity's series from TrendLines, rescales the axes, syncs the scroll bar and refreshes the
 * cursor label. following_ decides whether the timer moves the range to the newest point or only
 * updates the scroll bar. A log is read on loader_, with progress and the result passed back to
 * the GUI thread through queued calls. Saving writes PNG, SVG or CSV and keeps any failure text in
 * errorText_.
 */
#include "history/window/trend_form.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korva {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// The timer period; while following, each tick moves the range up to the newest point.
constexpr milliseconds kRefreshInterval{1000};
// Zoom keeps a span between these two lengths.
constexpr milliseconds kShortestSpan{60'000};
constexpr milliseconds kDay{24 * 3600 * 1000};

// Which plot each quantity goes on: voltage, current, percent, temperature.
constexpr std::array<int, kTrendQuantityCount> kPlotOf{0, 1, 1, 1, 1, 2, 3, 3, 3, 2, 2};
const std::array<QString, 4> kPlotTitles{"Voltage (V)", "Current (A)", "Charge and field (%)", "Temperature"};
const std::array<QColor, kTrendQuantityCount> kColours{
    QColor(0x1f, 0x5f, 0x99), QColor(0x1f, 0x5f, 0x99), QColor(0x88, 0x44, 0xaa), QColor(0xc0, 0x39, 0x2b),
    QColor(0x1e, 0x7b, 0x3a), QColor(0x1f, 0x5f, 0x99), QColor(0xc0, 0x39, 0x2b), QColor(0x1e, 0x7b, 0x3a),
    QColor(0x1f, 0x5f, 0x99), QColor(0xc0, 0x39, 0x2b), QColor(0x1e, 0x7b, 0x3a)};

// kPlotOf and kColours are indexed by this number.
TrendQuantity QuantityAt(std::size_t index) { return static_cast<TrendQuantity>(index); }

// Temperatures take the view's unit; every other quantity keeps its fixed unit text.
QString UnitText(TrendQuantity quantity, TemperatureUnit unit) {
  if (InfoOf(quantity).IsTemperature) return unit == TemperatureUnit::Celsius ? "°C" : "°F";
  return QString::fromUtf8(InfoOf(quantity).Unit);
}

}  // namespace

TTrendForm::TTrendForm(const TrendHistory& history, qint64 epochAtZero, QWidget* parent)
    : QWidget(parent, Qt::Window),
      history_(history),
      epochAtZero_(epochAtZero),
      TimeScrollBar(new QScrollBar(Qt::Horizontal, this)),
      CursorLabel(new QLabel(this)),
      RefreshTimer(this) {
  setObjectName(QStringLiteral("TrendForm"));
  setWindowTitle(QStringLiteral("KORVA-TAV Trends"));
  resize(1000, 860);
  auto* layout = new QVBoxLayout(this);
  CreateToolBar(layout);
  CursorLabel->setObjectName(QStringLiteral("CursorLabel"));
  CursorLabel->setWordWrap(true);
  CursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(CursorLabel);
  CreatePlots();
  for (Plot& plot : plots_) layout->addWidget(plot.View, 1);
  TimeScrollBar->setObjectName(QStringLiteral("TimeScrollBar"));
  layout->addWidget(TimeScrollBar);
  // The scroll bar counts whole seconds. Moving it keeps the span and starts the range at that
  // second. Following stays on only while the range reaches the latest point.
  connect(TimeScrollBar, &QScrollBar::sliderMoved, this, [this](int second) {
    const milliseconds span = view_.To - view_.From;
    view_.From = milliseconds{std::int64_t{second} * 1000};
    view_.To = view_.From + span;
    following_ = view_.To >= Latest();
    Redraw();
  });

  RefreshTimer.setObjectName(QStringLiteral("RefreshTimer"));
  RefreshTimer.setInterval(kRefreshInterval);
  connect(&RefreshTimer, &QTimer::timeout, this, &TTrendForm::RefreshTimerTimer);
  RefreshTimer.start();
  // Opens on the last ten minutes, following the history.
  ShowLast(milliseconds{600'000});
}

TTrendForm::TTrendForm(std::unique_ptr<const TrendHistory> history, qint64 epochAtZero, const QString& source,
                       QWidget* parent)
    : TTrendForm(*history, epochAtZero, parent) {
  // history_ was bound to *history by the delegated constructor. Moving the unique_ptr into own_
  // keeps the same object, so that reference stays valid for the window's life.
  own_ = std::move(history);
  setWindowTitle(QStringLiteral("KORVA-TAV Trends - %1").arg(QFileInfo(source).fileName()));
  // A log window is freed when closed, along with the history it owns.
  setAttribute(Qt::WA_DeleteOnClose);
  // The span from the first point to the last, so the whole log is shown.
  ShowLast(Latest() - (history_.Size() == 0 ? 0ms : history_.At(0).Time));
}

TTrendForm::~TTrendForm() = default;

void TTrendForm::OpenLog(const QString& path) {
  auto* progress = new QProgressDialog(QStringLiteral("Reading %1").arg(QFileInfo(path).fileName()),
                                       QStringLiteral("Cancel"), 0, 1000, this);
  progress->setObjectName(QStringLiteral("LogProgress"));
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(300);
  // Cancelling only asks the thread to stop; the result still reaches ShowLog, which ignores a
  // cancelled read.
  connect(progress, &QProgressDialog::canceled, this, [this] { loader_.request_stop(); });
  // Assigning a new jthread first requests stop on any read still running and joins it.
  loader_ = std::jthread([this, path, progress](std::stop_token stop) {
    DataLogReadOptions options;
    options.Stop = stop;
    options.Progress = [progress](qint64 done, qint64 total) {
      // Progress in thousandths: 250 done of 1000 gives 250, and a total of 0 counts as 1. Each
      // value is posted to the GUI thread, where the dialog lives.
      const int permille = static_cast<int>(1000 * done / std::max<qint64>(1, total));
      QMetaObject::invokeMethod(
          progress, [progress, permille] { progress->setValue(permille); }, Qt::QueuedConnection);
    };
    auto contents = std::make_shared<DataLogContents>(ReadDataLog(path, options));
    qint64 epochAtZero = 0;
    auto history = std::make_shared<TrendHistory>(TrendHistoryOfLog(*contents, epochAtZero));
    QMetaObject::invokeMethod(
        this,
        [this, path, progress, contents, history, epochAtZero] {
          progress->deleteLater();
          ShowLog(path, *contents, std::make_unique<const TrendHistory>(std::move(*history)), epochAtZero);
        },
        Qt::QueuedConnection);
  });
}

// The log's own window, with what was read and what was skipped, and why.
void TTrendForm::ShowLog(const QString& path, const DataLogContents& contents,
                         std::unique_ptr<const TrendHistory> history, qint64 epochAtZero) {
  // A cancelled read shows nothing. A problem that ReplayProblem reports is shown in a message box
  // and kept in errorText_.
  if (contents.Status == DataLogReadStatus::Cancelled) return;
  if (const QString problem = ReplayProblem(contents, path); !problem.isEmpty()) {
    errorText_ = problem;
    QMessageBox::warning(this, windowTitle(), problem);
    return;
  }
  // The new window shares this window's parent and temperature unit.
  auto* form = new TTrendForm(std::move(history), epochAtZero, path, parentWidget());
  form->SetUnit(view_.Unit);
  QStringList summary{
      QStringLiteral("%1 rows read, %2 skipped").arg(contents.RowsRead).arg(contents.RowsSkipped)};
  for (const DataLogBadLine& bad : contents.BadLines) summary << DataLogBadLineText(bad);
  auto* source = new QLabel(summary.join(QStringLiteral("; ")), form);
  source->setObjectName(QStringLiteral("SourceLabel"));
  source->setWordWrap(true);
  // Index 1 is just below the tool bar and above the cursor label.
  static_cast<QBoxLayout*>(form->layout())->insertWidget(1, source);
  form->show();
}

void TTrendForm::CreateToolBar(QBoxLayout* layout) {
  auto* bar = new QHBoxLayout;
  // Each range button goes through ShowLast, so it also turns following on.
  for (const auto& [caption, span] :
       {std::pair{"Last 10 minutes", milliseconds{600'000}}, std::pair{"Last hour", milliseconds{3'600'000}},
        std::pair{"Last 24 hours", kDay}}) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    connect(button, &QPushButton::clicked, this, [this, span] { ShowLast(span); });
    bar->addWidget(button);
  }
  bar->addStretch();
  auto* picture = new QPushButton(QStringLiteral("Save picture…"), this);
  connect(picture, &QPushButton::clicked, this,
          [this] { SaveWithDialog(QStringLiteral("Pictures (*.png *.svg)"), true); });
  auto* values = new QPushButton(QStringLiteral("Save data…"), this);
  connect(values, &QPushButton::clicked, this,
          [this] { SaveWithDialog(QStringLiteral("Comma-separated values (*.csv)"), false); });
  auto* open = new QPushButton(QStringLiteral("Open log…"), this);
  connect(open, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Data log to show"), QString(),
                                                      QStringLiteral("Text Files (*.txt);;All files (*)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty()) OpenLog(path);
  });
  // Placed right of the stretch in this order, which differs from the order of creation.
  bar->addWidget(open);
  bar->addWidget(picture);
  bar->addWidget(values);
  layout->addLayout(bar);
}

void TTrendForm::CreatePlots() {
  // Each plot gets a date-time axis below and a value axis on the left. Its viewport's events go
  // to eventFilter, and mouse tracking lets moves arrive with no button held.
  for (std::size_t p = 0; p < plots_.size(); ++p) {
    Plot& plot = plots_[p];
    plot.Chart = new QChart;
    plot.Chart->setTitle(kPlotTitles[p]);
    plot.Chart->legend()->setAlignment(Qt::AlignTop);
    plot.Chart->setMargins(QMargins(4, 4, 4, 4));
    plot.TimeAxis = new QDateTimeAxis(plot.Chart);
    plot.TimeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    plot.ValueAxis = new QValueAxis(plot.Chart);
    // Labels of one width on every plot keep the four time axes in line.
    plot.ValueAxis->setLabelFormat(QStringLiteral("%6.1f"));
    plot.Chart->addAxis(plot.TimeAxis, Qt::AlignBottom);
    plot.Chart->addAxis(plot.ValueAxis, Qt::AlignLeft);
    plot.View = new QChartView(plot.Chart, this);
    plot.View->setRenderHint(QPainter::Antialiasing);
    plot.View->setMouseTracking(true);
    plot.View->viewport()->installEventFilter(this);
  }
  // Each quantity starts with one series on its plot; DrawQuantity adds more when its readings
  // break into several lines.
  for (std::size_t q = 0; q < kTrendQuantityCount; ++q) {
    // The first line of each quantity carries its legend entry, which shows or hides the quantity.
    auto* line = new QLineSeries;
    line->setName(QString::fromUtf8(InfoOf(QuantityAt(q)).Name));
    line->setPen(QPen(kColours[q], 1.6));
    Plot& plot = PlotOf(QuantityAt(q));
    plot.Chart->addSeries(line);
    line->attachAxis(plot.TimeAxis);
    line->attachAxis(plot.ValueAxis);
    lines_[q].push_back(line);
    // Clicking the legend marker hides or shows the quantity.
    connect(plot.Chart->legend()->markers(line).value(0), &QLegendMarker::clicked, this,
            [this, q] { ToggleQuantity(QuantityAt(q)); });
  }
}

TTrendForm::Plot& TTrendForm::PlotOf(TrendQuantity quantity) {
  // The plot comes from the kPlotOf table, so quantity 0 goes on plot 0.
  return plots_[static_cast<std::size_t>(kPlotOf[static_cast<std::size_t>(quantity)])];
}

void TTrendForm::SetUnit(TemperatureUnit unit) {
  view_.Unit = unit;
  // Plot 3 holds the temperatures; any temperature quantity gives the same unit text.
  plots_[3].Chart->setTitle(
      QStringLiteral("Temperature (%1)").arg(UnitText(TrendQuantity::BatteryTemperature, unit)));
  Redraw();
}

void TTrendForm::ShowLast(milliseconds span) {
  following_ = true;
  view_.To = Latest();
  view_.From = view_.To - span;
  Redraw();
}

void TTrendForm::RefreshTimerTimer() {
  // While following, the same span is moved to the newest point. Otherwise the range stays put and
  // only the scroll bar's range grows with the history.
  if (following_) {
    ShowLast(view_.To - view_.From);
  } else {
    UpdateScrollBar();
  }
}

milliseconds TTrendForm::Latest() const {
  // Time of the last point, or 0 for an empty history.
  return history_.Size() == 0 ? 0ms : history_.At(history_.Size() - 1).Time;
}

void TTrendForm::Redraw() {
  // The first plot's width in pixels is the column count LineThinner thins to, at least 100.
  view_.Columns = std::max(100, plots_[0].View->width());
  for (std::size_t q = 0; q < kTrendQuantityCount; ++q) DrawQuantity(QuantityAt(q));
  for (Plot& plot : plots_) {
    plot.TimeAxis->setRange(QDateTime::fromMSecsSinceEpoch(epochAtZero_ + view_.From.count()),
                            QDateTime::fromMSecsSinceEpoch(epochAtZero_ + view_.To.count()));
    // The value range spans every point now on the plot; a hidden quantity's series are empty and
    // add nothing.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (QAbstractSeries* series : plot.Chart->series()) {
      for (const QPointF& point : static_cast<QLineSeries*>(series)->points()) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
      }
    }
    // With no points the range falls back to 0..1. The margin is 5% of the range, but at least
    // 0.5: values from 12 to 14 give 11.5 to 14.5.
    if (low > high) low = 0, high = 1;
    const double margin = std::max(0.5, (high - low) * 0.05);
    plot.ValueAxis->setRange(low - margin, high + margin);
    plot.ValueAxis->applyNiceNumbers();
  }
  UpdateScrollBar();
  CursorLabel->setText(CursorText());
}

// One series per unbroken line; the quantity's first series stays, for its legend entry, even when empty.
void TTrendForm::DrawQuantity(TrendQuantity quantity) {
  std::vector<QLineSeries*>& series = lines_[static_cast<std::size_t>(quantity)];
  std::vector<QList<QPointF>> lines;
  if (!hidden_.contains(quantity)) lines = TrendLines(history_, quantity, view_);
  for (QList<QPointF>& line : lines)
    for (QPointF& point : line) point.setX(point.x() + double(epochAtZero_));
  Plot& plot = PlotOf(quantity);
  // The list is grown or shrunk to one series per line, never below one. Extra series copy the
  // first's pen and hide their legend marker, so each quantity keeps a single legend entry.
  while (series.size() < std::max<std::size_t>(1, lines.size())) {
    auto* extra = new QLineSeries;
    extra->setPen(series.front()->pen());
    plot.Chart->addSeries(extra);
    extra->attachAxis(plot.TimeAxis);
    extra->attachAxis(plot.ValueAxis);
    plot.Chart->legend()->markers(extra).value(0)->setVisible(false);
    series.push_back(extra);
  }
  while (series.size() > std::max<std::size_t>(1, lines.size())) {
    plot.Chart->removeSeries(series.back());
    // After removeSeries the caller owns the series, so it is deleted here.
    delete series.back();
    series.pop_back();
  }
  // With no lines, the one remaining series is emptied.
  for (std::size_t i = 0; i < series.size(); ++i)
    series[i]->replace(i < lines.size() ? lines[i] : QList<QPointF>{});
}

void TTrendForm::ToggleQuantity(TrendQuantity quantity) {
  // erase returns 0 when the quantity was shown, so it is hidden; otherwise it is shown again. Its
  // legend text is struck out while hidden.
  if (!hidden_.erase(quantity)) hidden_.insert(quantity);
  QLegendMarker* marker =
      PlotOf(quantity).Chart->legend()->markers(lines_[static_cast<std::size_t>(quantity)].front()).value(0);
  QFont font = marker->font();
  font.setStrikeOut(hidden_.contains(quantity));
  marker->setFont(font);
  Redraw();
}

void TTrendForm::Zoom(double factor, milliseconds around) {
  // The time under the mouse keeps its share of the width. Zooming 0..600000 by 0.8 around 300000
  // gives a span of 480000 and the range 60000..540000.
  const double span = std::clamp(double((view_.To - view_.From).count()) * factor,
                                 double(kShortestSpan.count()), double(kDay.count()));
  const double share =
      double((around - view_.From).count()) / std::max(1.0, double((view_.To - view_.From).count()));
  view_.From = around - milliseconds{std::llround(span * share)};
  view_.To = view_.From + milliseconds{std::llround(span)};
  // Following is on only if the zoomed range reaches the latest point.
  following_ = view_.To >= Latest();
  Redraw();
}

void TTrendForm::UpdateScrollBar() {
  const milliseconds first = history_.Size() == 0 ? 0ms : history_.At(0).Time;
  const milliseconds span = view_.To - view_.From;
  // Signals are blocked while the values are set from here. The range ends where a full span still
  // fits before the latest point: first 0, latest 3600000 and span 600000 give 0..3000, with a
  // page step of 600.
  QSignalBlocker quiet(TimeScrollBar);
  TimeScrollBar->setRange(int(first.count() / 1000), int(std::max(first, Latest() - span).count() / 1000));
  TimeScrollBar->setPageStep(int(span.count() / 1000));
  TimeScrollBar->setValue(int(view_.From.count() / 1000));
}

milliseconds TTrendForm::TimeAt(const QPoint& position, const Plot& plot) const {
  // Maps viewport pixels through the scene into the values of the plot's first series, then takes
  // the wall-clock offset back off.
  const QPointF value =
      plot.Chart->mapToValue(plot.View->mapToScene(position), plot.Chart->series().value(0));
  return milliseconds{std::llround(value.x()) - epochAtZero_};
}

bool TTrendForm::eventFilter(QObject* watched, QEvent* event) {
  for (const Plot& plot : plots_) {
    if (watched != plot.View->viewport()) continue;
    // The wheel is consumed after zooming, so the chart view does not act on it too. A positive
    // vertical delta narrows the span by 0.8; any other widens it by 1.25.
    if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      Zoom(wheel->angleDelta().y() > 0 ? 0.8 : 1.25, TimeAt(wheel->position().toPoint(), plot));
      return true;
    }
    // Mouse moves only update the cursor and are passed on.
    if (event->type() == QEvent::MouseMove)
      ShowCursorAt(TimeAt(static_cast<QMouseEvent*>(event)->pos(), plot));
  }
  return QWidget::eventFilter(watched, event);
}

void TTrendForm::ShowCursorAt(milliseconds time) {
  // Once set, the cursor stays at that time; CursorText uses the latest point only until the first
  // move.
  cursor_ = time;
  CursorLabel->setText(CursorText());
}

// Every quantity at the cursor's time, or at the latest point while there is no cursor.
QString TTrendForm::CursorText() const {
  const auto point = PointNearest(history_, cursor_.value_or(Latest()));
  if (!point) return QStringLiteral("No readings yet.");
  QStringList values;
  for (std::size_t q = 0; q < kTrendQuantityCount; ++q) {
    const TrendQuantity quantity = QuantityAt(q);
    // Quantity 0 is shown with two decimals, the rest with none; a missing reading shows a dash.
    const QString value = point->IsValid(quantity) ? QString::number(ShownValue(*point, quantity, view_.Unit),
                                                                     'f', q == 0 ? 2 : 0) +
                                                         " " + UnitText(quantity, view_.Unit)
                                                   : QStringLiteral("—");
    values << QStringLiteral("%1 %2").arg(QString::fromUtf8(InfoOf(quantity).Name), value);
  }
  const QString time =
      QDateTime::fromMSecsSinceEpoch(epochAtZero_ + point->Time.count()).toString("HH:mm:ss");
  return time + ":  " + values.join(QStringLiteral(" · "));
}

// The four plots one above the other, at the size they have on the screen.
void TTrendForm::RenderPlots(QPainter& painter, const QSize& size) {
  // Each viewport is drawn below the previous one, at the target's full width and the view's
  // on-screen height.
  int top = 0;
  for (Plot& plot : plots_) {
    const QRect target(0, top, size.width(), plot.View->height());
    plot.View->render(&painter, target, plot.View->viewport()->rect());
    top += plot.View->height();
  }
}

bool TTrendForm::SavePicture(const QString& path) {
  const QString unwritable = QStringLiteral("the file cannot be written");
  int height = 0;
  // The picture is as wide as the first plot and as tall as all four together.
  for (const Plot& plot : plots_) height += plot.View->height();
  const QSize size(plots_[0].View->width(), height);
  // A .svg suffix, in any case, selects SVG; every other path is written as PNG.
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) return Written(false, path, unwritable);
    RenderPlots(painter, size);
    // Success needs the painter to end without error and a non-empty file.
    return Written(painter.end() && QFileInfo(path).size() > 0, path, unwritable);
  }
  // The white fill gives the PNG an opaque background behind the charts.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  RenderPlots(painter, size);
  painter.end();
  return Written(image.save(path, "PNG"), path, unwritable);
}

bool TTrendForm::SaveData(const QString& path) {
  QSaveFile file(path);
  const QByteArray csv = TrendCsv(history_, view_, epochAtZero_);
  // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as it
  // was.
  const bool ok = file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.commit();
  return Written(ok, path, file.errorString());
}

bool TTrendForm::Written(bool ok, const QString& path, const QString& reason) {
  // Cleared on success and set on failure, so after a save it describes that save.
  errorText_ = ok ? QString() : QStringLiteral("Could not save %1: %2").arg(path, reason);
  return ok;
}

void TTrendForm::SaveWithDialog(const QString& filter, bool picture) {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save trends"), QString(), filter,
                                                    nullptr, QFileDialog::DontUseNativeDialog);
  // A cancelled dialog gives an empty path and saves nothing.
  if (path.isEmpty()) return;
  if (!(picture ? SavePicture(path) : SaveData(path))) QMessageBox::warning(this, windowTitle(), errorText_);
}

std::vector<const QLineSeries*> TTrendForm::LinesOf(TrendQuantity quantity) const {
  const auto& series = lines_[static_cast<std::size_t>(quantity)];
  // The same series the charts hold, as const pointers for reading.
  return {series.begin(), series.end()};
}

}  // namespace korva
