#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korva {

// The support contacts and the possible reasons behind each fault class the status lines announce.
class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  static QString AboutText();

 private:
  QLabel* Image;
  QPushButton* OkButton;
  QPlainTextEdit* RichEdit;
};

}  // namespace korva
