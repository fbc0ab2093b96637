#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace korva {

// A captioned group of exclusive radio buttons laid out down the columns, whose selection is an item
// index; -1 means that no item is selected.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

  int ItemIndex() const;
  // An index outside the items selects nothing.
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;

 signals:
  // Emitted whenever an item becomes selected, by the user or by SetItemIndex.
  void ItemIndexChanged(int index);

 private:
  QButtonGroup* Buttons;
};

}  // namespace korva
