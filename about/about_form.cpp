/*
 * Builds the fixed-size about dialog: a banner drawn from an SVG resource, an OK button that
 * accepts the dialog, and a read-only text pane filled from AboutText. AboutText is static, so the
 * support and fault text can be built without a dialog. The constructor creates all three children
 * with the dialog as parent, so Qt deletes them with it, and places each at a fixed position.
 */
#include "about/about_form.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>

namespace korva {
namespace {

// The children are placed absolutely inside this size: the button spans x 432 to 513 and the text
// pane spans x 8 to 513 and y 112 to 481, which keeps an 8-pixel left and right margin.
constexpr QSize kClientSize{521, 491};
// Logical pixels; the banner's size is also the rectangle the SVG is scaled into.
constexpr QRect kImageRect{8, 8, 383, 91};

// Rendered at the screen's pixel ratio so the banner stays crisp.
QPixmap Banner(qreal pixelRatio) {
  // The backing store is in device pixels: at a ratio of 2 it is 766 by 182, while
  // setDevicePixelRatio makes it report 383 by 91 so the label shows it at layout size.
  QPixmap pixmap(kImageRect.size() * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  // A new pixmap's contents are undefined, so any area the SVG leaves unpainted would show garbage
  // without this fill.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // The target rectangle is in logical units; the painter applies the pixmap's ratio, so the SVG
  // is drawn at full device resolution.
  QSvgRenderer(QStringLiteral(":/artwork/about.svg"))
      .render(&painter, QRectF(QPointF(0, 0), kImageRect.size()));
  return pixmap;
}

}  // namespace

// Empty QString entries become blank lines between the sections.
QString TAboutForm::AboutText() {
  const QStringList lines{
      QStringLiteral("Support e-mail: support@example.com"),
      QStringLiteral("Telephone (example number): +1 555 0100"),
      QStringLiteral("Telephone (example number): +1 555 0199"),
      QString(),
      QStringLiteral("*Response time can be quicker via email *"),
      QString(),
      QStringLiteral("Possible reasons for a Warning condition"),
      QStringLiteral("- Regulator temperature exceeds 60 degrees C"),
      QStringLiteral("- Battery temperature exceeds 40 degrees C"),
      QStringLiteral("- Alternator temperature exceeds 90 degrees C"),
      QStringLiteral("- Engine RPM is lower than the specified value (VSX or ZENA regulators only)"),
      QString(),
      QStringLiteral("Possible reasons for a Critical Fault condition"),
      QStringLiteral("- Regulator Temperature exceeds 90 degrees C"),
      QStringLiteral("- Battery temperature exceeds 50 degrees C"),
      QStringLiteral("- Alternator temperature exceeds 105 degrees C"),
      QStringLiteral("- Overvoltage (40% greater than the nominal system voltage)"),
      QString(),
      QStringLiteral("Possible reasons for a Settings Fault condition"),
      QStringLiteral("- Alternator Field type has not been set "),
      QStringLiteral("- System Voltage value has not been set correctly, e.g. 12 or 24 Volts"),
      QStringLiteral(
          "- Pulley Diameters have not been set (VSX or ZENA regulators only), e.g. Crank pulley size is "
          "zero, or Alternator pulley size is zero, or Alternator pulley size is greater than Crank "
          "pulley size"),
      QStringLiteral("- Quantity of the alternator poles have not been set or less than two"),
      QStringLiteral("- Charging Profile is set to \"QUIL LiFePO4\" (KTR regulators only) "),
      QStringLiteral(
          "- Battery parameters have not been set (VSX or ZENA regulators only), e.g. the Battery Bank "
          "Size parameter is zero, or the Full Battery Voltage is less or equal to the Drained Battery "
          "Voltage parameter"),
      QStringLiteral(
          "- Engine Side index has not been set to either Port or Starboard (ZENA regulators only)"),
  };
  // No trailing newline is added: for example, lines "a", "b" and "" join to "a\nb\n".
  return lines.join(u'\n');
}

// With CustomizeWindowHint and only a title hint, the close, minimize and maximize buttons are
// dropped wherever the window manager honours the hints, which leaves OK as the visible way out.
TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      Image(new QLabel(this)),
      OkButton(new QPushButton(QStringLiteral("OK"), this)),
      RichEdit(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("KORVA-TAV"));
  setFixedSize(kClientSize);
  // A font set on the dialog propagates to every child that sets none of its own, so the button
  // and the text are bold too.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(kImageRect);
  // The ratio is read once, at construction; the banner is not re-rendered if the dialog later
  // moves to a screen with another ratio.
  Image->setPixmap(Banner(devicePixelRatioF()));

  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setGeometry(432, 8, 81, 25);
  // As the default button, it is triggered when the user presses Enter.
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

  RichEdit->setObjectName(QStringLiteral("RichEdit"));
  RichEdit->setGeometry(8, 112, 505, 369);
  RichEdit->setFrameShape(QFrame::NoFrame);
  RichEdit->setReadOnly(true);
  // Long lines keep their layout and scroll sideways, on a horizontal scrollbar that is always
  // shown.
  RichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit->setBackgroundRole(QPalette::Window);
  // The viewport paints the text area itself, so it needs the window role as well for the pane to
  // blend with the dialog.
  RichEdit->viewport()->setBackgroundRole(QPalette::Window);
  RichEdit->setPlainText(AboutText());
}

}  // namespace korva
