/*
 * A captioned, exclusive radio-button group whose button ids are the item indexes, so the
 * selection reads and writes as an index. Checking a button emits ItemIndexChanged, while clearing
 * the selection emits nothing.
 */
#include "settings/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace korva {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), Buttons(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 0, 8, 2);
  layout->setVerticalSpacing(0);
  // Rows is the item count divided by columns, rounded up. With 6 items in 2 columns, items 0–2
  // fill column 0 and items 3–5 fill column 1.
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    Buttons->addButton(button, i);
    layout->addWidget(button, i % rows, i / rows);
  }
  // idToggled also fires for the button being unchecked, so only the newly checked one is
  // reported.
  connect(Buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) emit ItemIndexChanged(id);
  });
}

int TRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // Because ids equal indexes, an unknown index finds no button and clears the selection instead.
  if (QAbstractButton* button = Buttons->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  Buttons->setExclusive(false);
  if (QAbstractButton* checked = Buttons->checkedButton()) checked->setChecked(false);
  Buttons->setExclusive(true);
}

QRadioButton* TRadioGroup::Item(int index) const {
  return qobject_cast<QRadioButton*>(Buttons->button(index));
}

}  // namespace korva
